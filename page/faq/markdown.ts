// Answers are Markdown written by people in the office, shown inside the main
// page: turned into HTML with marked, then cleaned with DOMPurify so that no
// script, handler, frame, form or style element gets through. Pictures and
// links are only marked here; the program reads the pictures and opens links.

import DOMPurify from 'dompurify';
import { Marked, type Tokens } from 'marked';
import { isDirectSource, isScriptLink, shareAddress } from './paths';

const escapeAttr = (s: string) =>
  s.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** The question is the page's h2, so an answer's own # and ## sit below it; ### and deeper stay as written. */
export const headingLevel = (depth: number): number => Math.min(6, Math.max(3, depth));

// marked escapes link and picture addresses as URLs, which turns "C:\資料\手順.pdf" and
// "\\server\share" into %-escapes; the address is kept exactly as the author wrote it.
const marked = new Marked({
  gfm: true,
  breaks: true,
  async: false,
  renderer: {
    heading({ tokens, depth }: Tokens.Heading) {
      const level = headingLevel(depth);
      return `<h${level}>${this.parser.parseInline(tokens)}</h${level}>\n`;
    },
    link({ href: written, raw, title, tokens }: Tokens.Link) {
      const href = shareAddress(written, raw);
      const text = this.parser.parseInline(tokens);
      const t = title ? ` title="${escapeAttr(title)}"` : '';
      return `<a href="${escapeAttr(href)}" data-href="${escapeAttr(href)}"${t}>${text}</a>`;
    },
    image({ href: written, raw, title, text }: Tokens.Image) {
      const href = shareAddress(written, raw);
      const where = isDirectSource(href) ? 'src' : 'data-src';
      const t = title ? ` title="${escapeAttr(title)}"` : '';
      return `<img ${where}="${escapeAttr(href)}" alt="${escapeAttr(text)}"${t}>`;
    },
  },
});

const purify = DOMPurify(window);

purify.addHook('beforeSanitizeAttributes', (node) => {
  if (!(node instanceof Element)) return;
  if (node.tagName === 'IMG') {
    const src = node.getAttribute('src');
    if (src !== null && !isDirectSource(src)) {
      node.setAttribute('data-src', src);
      node.removeAttribute('src');
    }
  } else if (node.tagName === 'A') {
    const href = node.getAttribute('href');
    if (href !== null && !node.hasAttribute('data-href')) node.setAttribute('data-href', href);
  }
});

// Of the data-* attributes only the two above are ours; any other in an answer
// (data-act, data-choice…) could pass for one of this screen's own controls.
purify.addHook('uponSanitizeAttribute', (_node, data) => {
  if (data.attrName.startsWith('data-') && data.attrName !== 'data-src' && data.attrName !== 'data-href') {
    data.keepAttr = false;
  }
});

purify.addHook('afterSanitizeAttributes', (node) => {
  if (!(node instanceof Element) || node.tagName !== 'A') return;
  // No link in an answer ever navigates the page: the address stays in data-href
  // for the program to open, and the element only looks and acts like a link.
  node.removeAttribute('href');
  const href = (node.getAttribute('data-href') ?? '').trim();
  if (href === '' || href.startsWith('#') || isScriptLink(href)) {
    node.removeAttribute('data-href');
    return;
  }
  node.setAttribute('role', 'link');
  node.setAttribute('tabindex', '0');
  if (!node.hasAttribute('title')) node.setAttribute('title', href);
});

const PURIFY_CONFIG = {
  FORBID_TAGS: [
    'style',
    'script',
    'iframe',
    'frame',
    'frameset',
    'object',
    'embed',
    'form',
    'input',
    'button',
    'select',
    'option',
    'textarea',
    'link',
    'meta',
    'base',
    'svg',
    'math',
    'audio',
    'video',
    'template',
    'dialog',
  ],
  // Answers live inside the main page: their own ids, names and classes could take
  // over its elements or styles, and inline styles could cover the screen.
  FORBID_ATTR: ['style', 'id', 'name', 'class', 'srcset', 'target', 'form', 'formaction'],
  ALLOW_DATA_ATTR: true,
};

/** Safe HTML for an answer. */
export function renderMarkdown(source: string): string {
  const html = marked.parse(source) as string;
  return purify.sanitize(html, PURIFY_CONFIG) as unknown as string;
}
