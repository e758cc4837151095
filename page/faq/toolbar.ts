// The FAQ screen's toolbar: the search field, the category filter and the
// buttons, and which of those buttons can be pressed for what is selected.

import { h } from './dom';

export interface ToolbarButtons {
  add: HTMLButtonElement;
  edit: HTMLButtonElement;
  delete: HTMLButtonElement;
  up: HTMLButtonElement;
  down: HTMLButtonElement;
  copy: HTMLButtonElement;
  import: HTMLButtonElement;
  export: HTMLButtonElement;
}

/** What the buttons depend on. */
export interface ButtonState {
  /** Exactly one entry is selected. */
  single: boolean;
  selected: number;
  canUp: boolean;
  canDown: boolean;
  /** A search or a category narrows the list. */
  filtered: boolean;
  /** Entries in the list as shown. */
  shown: number;
}

export interface Toolbar {
  element: HTMLElement;
  search: HTMLInputElement;
  categorySelect: HTMLSelectElement;
  buttons: ToolbarButtons;
  /** Fills the filter with the known categories; the one in use stays even when no entry has it any more. */
  showCategories(categories: readonly string[], current: string): void;
  update(state: ButtonState): void;
}

const NO_MOVE_FILTERED = '検索や分類で絞り込んでいる間は並べ替えできません';

export function createToolbar(): Toolbar {
  const search = h('input', {
    class: 'faq-search',
    type: 'search',
    placeholder: '質問・回答・分類を検索',
    'aria-label': 'FAQ を検索',
    spellcheck: 'false',
    autocomplete: 'off',
  });
  const categorySelect = h('select', { class: 'faq-category', 'aria-label': '分類で絞り込む' });
  const button = (act: string, label: string, title: string) =>
    h('button', { type: 'button', class: 'faq-btn', 'data-act': act, title }, label);
  const buttons: ToolbarButtons = {
    add: button('add', '追加', '新しい FAQ を追加（Insert）'),
    edit: button('edit', '編集', '選択した FAQ を編集（Enter）'),
    delete: button('delete', '削除', '選択した FAQ を削除（Delete）'),
    up: button('up', '↑ 上へ', '上へ移動'),
    down: button('down', '↓ 下へ', '下へ移動'),
    copy: button('copy', 'コピー', '表示中の FAQ をテキストでコピー'),
    import: button('import', '取り込み…', 'ファイルから FAQ を取り込む'),
    export: button('export', '書き出し…', '表示中の FAQ をファイルに書き出す'),
  };
  const sep = () => h('span', { class: 'faq-sep', 'aria-hidden': 'true' });

  const element = h(
    'div',
    { class: 'faq-toolbar', role: 'toolbar', 'aria-label': 'FAQ の操作' },
    h('div', { class: 'faq-searchbox' }, searchIcon(), search),
    categorySelect,
    h(
      'div',
      { class: 'faq-tools' },
      buttons.add,
      buttons.edit,
      buttons.delete,
      sep(),
      buttons.up,
      buttons.down,
      sep(),
      buttons.copy,
      buttons.import,
      buttons.export,
    ),
  );

  function showCategories(categories: readonly string[], current: string): void {
    const names = [...categories];
    if (current !== '' && !names.includes(current)) names.push(current);
    const options = [h('option', { value: '' }, 'すべての分類')];
    for (const name of names) options.push(h('option', { value: name }, name));
    categorySelect.replaceChildren(...options);
    categorySelect.value = current;
  }

  function update(s: ButtonState): void {
    buttons.edit.disabled = !s.single;
    buttons.delete.disabled = s.selected === 0;
    // The stored order is the whole list's: with a filter the neighbour may be hidden and a move would not show.
    buttons.up.disabled = s.filtered || !s.canUp;
    buttons.down.disabled = s.filtered || !s.canDown;
    buttons.up.title = s.filtered ? NO_MOVE_FILTERED : '上へ移動 (Alt+↑)';
    buttons.down.title = s.filtered ? NO_MOVE_FILTERED : '下へ移動 (Alt+↓)';
    buttons.copy.disabled = s.shown === 0;
    buttons.export.disabled = s.shown === 0;
  }

  return { element, search, categorySelect, buttons, showCategories, update };
}

function searchIcon(): SVGSVGElement {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('class', 'faq-search-icon');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('width', '14');
  svg.setAttribute('height', '14');
  svg.setAttribute('aria-hidden', 'true');
  const path = document.createElementNS(ns, 'path');
  path.setAttribute(
    'd',
    'M6.75 2a4.75 4.75 0 0 1 3.7 7.73l3.41 3.41-.71.71-3.41-3.41A4.75 4.75 0 1 1 6.75 2Zm0 1a3.75 3.75 0 1 0 0 7.5 3.75 3.75 0 0 0 0-7.5Z',
  );
  path.setAttribute('fill', 'currentColor');
  svg.append(path);
  return svg;
}
