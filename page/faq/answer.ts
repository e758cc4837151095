// Fills a box with an answer written in Markdown, shown in the entry view and
// in the editor's preview. Pictures are files the program reads for the page;
// each is asked for once and kept until the entries change.

import { errorText } from './api';
import { h } from './dom';
import { renderMarkdown } from './markdown';
import type { Outcome } from './model';
import { resolveImageSource } from './paths';

export interface Answers {
  /** Shows `source`, or `whenEmpty` when nothing is written yet. */
  fill(box: HTMLElement, source: string, whenEmpty: string): void;
  /** Drops the pictures read so far, for after the entries (and so maybe their files) changed. */
  forget(): void;
}

/**
 * `readImage` asks the program for a picture as a data: URL; `imageBase` is
 * the folder the current list's relative picture paths start from.
 */
export function createAnswers(readImage: (path: string) => Promise<Outcome>, imageBase: () => string): Answers {
  let images = new Map<string, Promise<Outcome>>();

  function fill(box: HTMLElement, source: string, whenEmpty: string): void {
    if (source.trim() === '') {
      box.replaceChildren(h('p', { class: 'faq-md-empty' }, whenEmpty));
      return;
    }
    box.innerHTML = renderMarkdown(source);
    for (const img of box.querySelectorAll<HTMLImageElement>('img[data-src]:not([src])')) {
      void showPicture(img, img.getAttribute('data-src') ?? '');
    }
  }

  function picture(path: string): Promise<Outcome> {
    let p = images.get(path);
    if (!p) {
      p = readImage(path);
      images.set(path, p);
      // A failure may be mended (the file put back) before the next look.
      p.then(
        (o) => {
          if (!o.ok) images.delete(path);
        },
        () => images.delete(path),
      );
    }
    return p;
  }

  async function showPicture(img: HTMLImageElement, written: string): Promise<void> {
    const path = resolveImageSource(written, imageBase());
    img.classList.add('faq-img-loading');
    let problem: string;
    try {
      const o = await picture(path);
      const data = typeof o.raw.data === 'string' ? o.raw.data : '';
      if (o.ok && data.startsWith('data:image/')) {
        img.src = data;
        img.classList.remove('faq-img-loading');
        return;
      }
      problem = o.message || '画像を読み込めませんでした。';
    } catch (e) {
      problem = errorText(e);
    }
    const alt = img.getAttribute('alt') ?? '';
    img.replaceWith(
      h(
        'span',
        { class: 'faq-img-missing', title: path },
        h('span', { class: 'faq-img-missing-alt' }, alt || written),
        h('span', { class: 'faq-img-missing-why' }, problem),
      ),
    );
  }

  return {
    fill,
    forget: () => {
      images = new Map();
    },
  };
}
