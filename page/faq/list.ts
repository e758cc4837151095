// The list of questions under their category headings, and how the selection
// shows on it: the chosen rows, and the cursor a screen reader follows.

import { h } from './dom';
import { UNCATEGORIZED, type FaqGroup } from './group';
import type { Selection } from './selection';

export interface QuestionList {
  element: HTMLUListElement;
  /** Shows the groups; `empty` is a line that stands in for entries when there are none to show. */
  show(groups: readonly FaqGroup[], empty: string | null): void;
  mark(sel: Selection): void;
  scrollTo(id: number | null): void;
  /** The entry a row of the list stands for, from an event's target. */
  idAt(target: EventTarget | null): number | null;
  /** How many rows Page Up and Page Down go. */
  pageRows(): number;
}

const ROW_HEIGHT_PX = 30;

export function createQuestionList(): QuestionList {
  const element = h('ul', {
    class: 'faq-list',
    role: 'listbox',
    'aria-multiselectable': 'true',
    'aria-label': 'FAQ の一覧',
    tabindex: '0',
  });

  element.addEventListener('mousedown', (e) => {
    // Shift+click picks a range, not text.
    if (e.shiftKey) e.preventDefault();
  });

  function show(groups: readonly FaqGroup[], empty: string | null): void {
    const rows: HTMLElement[] = [];
    if (empty !== null) rows.push(h('li', { class: 'faq-empty', role: 'presentation' }, empty));
    let entries = 0;
    for (const g of groups) {
      rows.push(
        h(
          'li',
          { class: 'faq-group', role: 'presentation' },
          h('span', { class: 'faq-group-name' }, g.category || UNCATEGORIZED),
          h('span', { class: 'faq-group-count' }, String(g.items.length)),
        ),
      );
      for (const item of g.items) {
        entries++;
        rows.push(
          h(
            'li',
            { class: 'faq-item', role: 'option', id: `faq-option-${item.id}`, 'data-id': item.id },
            h('span', { class: 'faq-q' }, item.question || '（質問なし）'),
          ),
        );
      }
    }
    element.replaceChildren(...rows);
    element.classList.toggle('is-empty', entries === 0);
  }

  function mark(sel: Selection): void {
    const chosen = new Set(sel.ids);
    for (const li of element.querySelectorAll<HTMLElement>('.faq-item')) {
      const id = Number(li.dataset.id);
      const on = chosen.has(id);
      li.classList.toggle('selected', on);
      li.setAttribute('aria-selected', on ? 'true' : 'false');
      li.classList.toggle('cursor', id === sel.cursor);
    }
    if (sel.cursor !== null) element.setAttribute('aria-activedescendant', `faq-option-${sel.cursor}`);
    else element.removeAttribute('aria-activedescendant');
  }

  function scrollTo(id: number | null): void {
    if (id === null) return;
    element.querySelector(`#faq-option-${id}`)?.scrollIntoView({ block: 'nearest' });
  }

  function idAt(target: EventTarget | null): number | null {
    const li = (target as Element).closest<HTMLElement>('.faq-item');
    return li ? Number(li.dataset.id) : null;
  }

  const pageRows = () => Math.max(1, Math.floor(element.clientHeight / ROW_HEIGHT_PX) - 1);

  return { element, show, mark, scrollTo, idAt, pageRows };
}
