// The right-hand pane: the selected entry's question, category, date and
// answer, or a word on what to do when not exactly one entry is selected.

import type { Answers } from './answer';
import { h } from './dom';
import { formatUpdated } from './format';
import { UNCATEGORIZED } from './group';
import type { FaqItem } from './model';

export interface EntryView {
  element: HTMLElement;
  /**
   * Shows `one` (the single selected entry), else a hint for `selected`
   * entries out of `shown`. `imageBase` is where the answer's pictures start from.
   */
  show(one: FaqItem | undefined, selected: number, shown: number, imageBase: string): void;
}

export function createEntryView(answers: Answers): EntryView {
  const element = h('div', { class: 'faq-view' });
  // What is on show, so that a list read again with the same entry neither
  // scrolls the answer back up nor reads its pictures again.
  let shownKey = '';

  function show(one: FaqItem | undefined, selected: number, shown: number, imageBase: string): void {
    const key = one
      ? JSON.stringify([one.id, one.question, one.answer, one.category, one.updatedAt, imageBase])
      : `n:${selected}:${shown}`;
    if (key === shownKey) return;
    shownKey = key;
    element.scrollTop = 0;
    if (!one) {
      let text = '';
      if (selected > 1) text = `${selected} 件を選択しています`;
      else if (shown > 0) text = '左の一覧から FAQ を選んでください。';
      element.replaceChildren(text ? h('div', { class: 'faq-view-empty' }, text) : '');
      return;
    }
    const updated = formatUpdated(one.updatedAt);
    const answer = h('div', { class: 'faq-answer faq-md' });
    element.replaceChildren(
      h(
        'article',
        { class: 'faq-article' },
        h('h2', { class: 'faq-view-q' }, one.question || '（質問なし）'),
        h(
          'div',
          { class: 'faq-view-meta' },
          h('span', { class: 'faq-chip' }, one.category || UNCATEGORIZED),
          updated ? h('span', { class: 'faq-updated' }, `更新 ${updated}`) : null,
        ),
        answer,
      ),
    );
    answers.fill(answer, one.answer, '（回答はまだ書かれていません）');
  }

  return { element, show };
}
