// The FAQ screen: a filterable list of questions on the left, the selected
// answer on the right, and an editor and confirmations that open over it.
// It runs inside the main page's help screen (and on its own while being
// worked on), so it keeps to its own element: its keys stop at it, its dialogs
// cover only it, and every failure ends in its message line.

import { copyText } from '../src/lib/clipboard';
import { errorText, faqApi, type FaqApi } from './api';
import { h, isEditable, keepTabInside } from './dom';
import { countText, emptyText, formatUpdated, importSummary, listSample } from './format';
import { canMove, groupByCategory, shownOrder, UNCATEGORIZED, type FaqGroup } from './group';
import { renderMarkdown } from './markdown';
import type { FaqItem, Outcome } from './model';
import { resolveImageSource } from './paths';
import {
  clickSelect,
  EMPTY_SELECTION,
  keepSelection,
  selectAll,
  stepSelect,
  type Selection,
  type Step,
} from './selection';

const SEARCH_DELAY_MS = 150;
const PREVIEW_DELAY_MS = 120;
const OK_MESSAGE_MS = 6000;
const DATALIST_ID = 'faq-category-options';

interface Choice {
  choice: string;
  label: string;
  primary?: boolean;
  danger?: boolean;
}

interface ConfirmOptions {
  title: string;
  text: string;
  list?: string[];
  note?: string;
  choices: Choice[];
  /** The choice that has the focus when the dialog opens. */
  initial: string;
}

export function startFaq(root: HTMLElement, api: FaqApi = faqApi): void {
  if (root.dataset.faqReady) return;
  root.dataset.faqReady = '1';
  root.replaceChildren();
  // Opened by itself (while the screen is being worked on) it fills the window;
  // in the help screen its container gives it its size.
  if (root.parentElement === document.body && !root.closest('#help-faq')) root.classList.add('faq-standalone');

  // ---- state -----------------------------------------------------------------

  let items: FaqItem[] = [];
  let groups: FaqGroup[] = [];
  let order: number[] = [];
  let categories: string[] = [];
  let imageBase = '';
  let total: number | null = null;
  let query = '';
  let category = '';
  let sel: Selection = EMPTY_SELECTION;
  let loadSeq = 0;
  let loaded = false;
  /** The list could not be read even once, so there is nothing to show but that. */
  let unread = false;
  let busy = false;
  let images = new Map<string, Promise<Outcome>>();

  const byId = (id: number) => items.find((i) => i.id === id);
  const filtered = () => query.trim() !== '' || category !== '';

  // ---- elements --------------------------------------------------------------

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
  const buttons = {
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

  const toolbar = h(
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

  const list = h('ul', {
    class: 'faq-list',
    role: 'listbox',
    'aria-multiselectable': 'true',
    'aria-label': 'FAQ の一覧',
    tabindex: '0',
  });
  const view = h('div', { class: 'faq-view' });
  const count = h('span', { class: 'faq-count' });
  const message = h('div', { class: 'faq-message', role: 'status', 'aria-live': 'polite' });

  root.append(
    toolbar,
    h('div', { class: 'faq-main' }, h('div', { class: 'faq-side' }, list), view),
    h('div', { class: 'faq-statusbar' }, count, message),
  );

  // ---- message line ------------------------------------------------------------

  let messageTimer: ReturnType<typeof setTimeout> | undefined;

  function say(text: string, kind: 'ok' | 'error'): void {
    clearTimeout(messageTimer);
    message.textContent = text;
    message.className = `faq-message ${kind}`;
    if (kind === 'ok') {
      messageTimer = setTimeout(() => message.classList.add('fading'), OK_MESSAGE_MS);
    }
  }

  /** An error stays until the user does the next thing. */
  function clearError(): void {
    if (message.classList.contains('error')) {
      message.textContent = '';
      message.className = 'faq-message';
    }
  }

  message.addEventListener('transitionend', () => {
    if (message.classList.contains('fading')) {
      message.textContent = '';
      message.className = 'faq-message';
    }
  });

  /** Shows what a reply says; `fallback` stands in when a success comes without a message. */
  function sayOutcome(o: Outcome, fallback = ''): void {
    if (o.canceled && !o.ok) return;
    const text = o.message || (o.ok ? fallback : '処理に失敗しました。');
    if (text) say(text, o.ok ? 'ok' : 'error');
  }

  // ---- loading -------------------------------------------------------------------

  interface LoadOptions {
    /** An entry to select afterwards (a saved or moved one). */
    prefer?: number | null;
    /** Keep the selection where it was (false: the filter changed, start from the top). */
    keep?: boolean;
    /** The entries changed, so the count without a filter must be read again. */
    changed?: boolean;
  }

  async function load(opts: LoadOptions = {}): Promise<void> {
    const seq = ++loadSeq;
    const q = query.trim();
    const cat = category;
    try {
      const res = await api.list(q, cat);
      if (seq !== loadSeq) return;
      const before = order;
      items = res.items;
      groups = groupByCategory(items);
      order = shownOrder(groups);
      imageBase = res.imageBase;
      const unfiltered = q === '' && cat === '';
      if (res.categories.length > 0 || unfiltered) {
        categories = res.categories.length > 0 ? res.categories : groups.map((g) => g.category).filter(Boolean);
      }
      if (res.total !== null) total = res.total;
      else if (unfiltered) total = items.length;
      else if (opts.changed) total = null;
      sel = keepSelection(opts.keep ? before : [], order, sel, opts.prefer ?? null);
      loaded = true;
      unread = false;
      renderCategories();
      renderList();
      if (total === null && !unfiltered) void recount();
    } catch (e) {
      if (seq !== loadSeq) return;
      say(errorText(e), 'error');
      if (!loaded) {
        unread = true;
        renderList();
      }
    }
  }

  /** The count without a filter, for "3 件（全 15 件中）" after entries changed under a filter. */
  async function recount(): Promise<void> {
    try {
      const res = await api.list('', '');
      total = res.total ?? res.items.length;
      renderCount();
    } catch {
      // The count alone is shown; the filtered list itself was read fine.
    }
  }

  // ---- rendering -----------------------------------------------------------------

  function renderCategories(): void {
    const names = [...categories];
    if (category !== '' && !names.includes(category)) names.push(category);
    const options = [h('option', { value: '' }, 'すべての分類')];
    for (const name of names) options.push(h('option', { value: name }, name));
    categorySelect.replaceChildren(...options);
    categorySelect.value = category;
    datalist.replaceChildren(...categories.map((name) => h('option', { value: name })));
  }

  function renderCount(): void {
    count.textContent = loaded ? countText(items.length, total, filtered()) : '';
  }

  function renderList(): void {
    const rows: HTMLElement[] = [];
    if (unread) {
      rows.push(h('li', { class: 'faq-empty', role: 'presentation' }, 'FAQ を読み込めませんでした。'));
    } else if (loaded && items.length === 0) {
      rows.push(h('li', { class: 'faq-empty', role: 'presentation' }, emptyText(query, category)));
    }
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
        rows.push(
          h(
            'li',
            { class: 'faq-item', role: 'option', id: `faq-option-${item.id}`, 'data-id': item.id },
            h('span', { class: 'faq-q' }, item.question || '（質問なし）'),
          ),
        );
      }
    }
    list.replaceChildren(...rows);
    list.classList.toggle('is-empty', items.length === 0);
    renderCount();
    renderSelection();
  }

  function renderSelection(): void {
    const chosen = new Set(sel.ids);
    for (const li of list.querySelectorAll<HTMLElement>('.faq-item')) {
      const id = Number(li.dataset.id);
      const on = chosen.has(id);
      li.classList.toggle('selected', on);
      li.setAttribute('aria-selected', on ? 'true' : 'false');
      li.classList.toggle('cursor', id === sel.cursor);
    }
    if (sel.cursor !== null) list.setAttribute('aria-activedescendant', `faq-option-${sel.cursor}`);
    else list.removeAttribute('aria-activedescendant');
    renderButtons();
    renderView();
  }

  function scrollToCursor(): void {
    if (sel.cursor === null) return;
    list.querySelector(`#faq-option-${sel.cursor}`)?.scrollIntoView({ block: 'nearest' });
  }

  function single(): FaqItem | undefined {
    return sel.ids.length === 1 ? byId(sel.ids[0]) : undefined;
  }

  function renderButtons(): void {
    const one = single();
    buttons.edit.disabled = !one;
    buttons.delete.disabled = sel.ids.length === 0;
    // The stored order is the whole list's: with a filter the neighbour may be hidden and a move would not show.
    const filtered = query.trim() !== '' || category !== '';
    buttons.up.disabled = filtered || !one || !canMove(groups, one.id, -1);
    buttons.down.disabled = filtered || !one || !canMove(groups, one.id, 1);
    buttons.up.title = filtered ? '検索や分類で絞り込んでいる間は並べ替えできません' : '上へ移動 (Alt+↑)';
    buttons.down.title = filtered ? '検索や分類で絞り込んでいる間は並べ替えできません' : '下へ移動 (Alt+↓)';
    buttons.copy.disabled = items.length === 0;
    buttons.export.disabled = items.length === 0;
  }

  let viewKey = '';

  function renderView(): void {
    const one = single();
    const key = one
      ? JSON.stringify([one.id, one.question, one.answer, one.category, one.updatedAt, imageBase])
      : `n:${sel.ids.length}:${items.length}`;
    if (key === viewKey) return;
    viewKey = key;
    view.scrollTop = 0;
    if (!one) {
      let text = '';
      if (sel.ids.length > 1) text = `${sel.ids.length} 件を選択しています`;
      else if (items.length > 0) text = '左の一覧から FAQ を選んでください。';
      view.replaceChildren(text ? h('div', { class: 'faq-view-empty' }, text) : '');
      return;
    }
    const updated = formatUpdated(one.updatedAt);
    const answer = h('div', { class: 'faq-answer faq-md' });
    view.replaceChildren(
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
    fillAnswer(answer, one.answer, '（回答はまだ書かれていません）');
  }

  // ---- answers: Markdown, pictures ---------------------------------------------------

  function fillAnswer(box: HTMLElement, source: string, whenEmpty: string): void {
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
      p = api.image(path);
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
    const path = resolveImageSource(written, imageBase);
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

  async function openLink(href: string): Promise<void> {
    clearError();
    try {
      const o = await api.open(href);
      if (!o.ok || o.message) sayOutcome(o);
    } catch (e) {
      say(errorText(e), 'error');
    }
  }

  // ---- actions ---------------------------------------------------------------------

  /** Runs one change at a time; a second click while the first is on its way does nothing. */
  async function exclusive(work: () => Promise<void>): Promise<void> {
    if (busy) return;
    busy = true;
    root.classList.add('busy');
    try {
      await work();
    } catch (e) {
      say(errorText(e), 'error');
    } finally {
      busy = false;
      root.classList.remove('busy');
    }
  }

  function select(next: Selection): void {
    sel = next;
    renderSelection();
    scrollToCursor();
  }

  function removeSelected(): void {
    if (sel.ids.length === 0 || overlayOpen()) return;
    clearError();
    const ids = [...sel.ids];
    const questions = ids.map((id) => byId(id)?.question ?? '').filter(Boolean);
    const { shown, more } = listSample(questions);
    void exclusive(async () => {
      const choice = await confirm({
        title: 'FAQ の削除',
        text: `選択した ${ids.length} 件の FAQ を削除しますか？`,
        list: more > 0 ? [...shown, `ほか ${more} 件`] : shown,
        note: '削除した FAQ は元に戻せません。',
        choices: [
          { choice: 'ok', label: '削除', primary: true, danger: true },
          { choice: 'cancel', label: 'キャンセル' },
        ],
        initial: 'cancel',
      });
      if (choice !== 'ok') return;
      const o = await api.remove(ids);
      const deleted = typeof o.raw.deleted === 'number' ? o.raw.deleted : ids.length;
      sayOutcome(o, `${deleted} 件の FAQ を削除しました`);
      if (o.ok) {
        images = new Map();
        await load({ keep: true, changed: true });
      }
    });
  }

  function move(delta: -1 | 1): void {
    const one = single();
    if (!one || query.trim() !== '' || category !== '' || !canMove(groups, one.id, delta) || overlayOpen()) return;
    clearError();
    void exclusive(async () => {
      const o = await api.move(one.id, delta);
      if (!o.ok || o.message) sayOutcome(o);
      if (o.ok) await load({ keep: true, prefer: one.id });
    });
  }

  function copyShown(): void {
    if (items.length === 0) return;
    clearError();
    const shownCount = items.length;
    void exclusive(async () => {
      const o = await api.text(query.trim(), category);
      const text = typeof o.raw.text === 'string' ? o.raw.text : '';
      if (!o.ok) return sayOutcome(o);
      const focused = document.activeElement;
      const copied = await copyText(text);
      // The clipboard's fallback borrows the focus for a moment; give it back.
      if (focused instanceof HTMLElement && document.activeElement !== focused && root.contains(focused))
        focused.focus();
      if (copied) say(`表示中の FAQ（${shownCount} 件）をコピーしました`, 'ok');
      else say('クリップボードにコピーできませんでした。', 'error');
    });
  }

  function importFile(): void {
    if (overlayOpen()) return;
    clearError();
    void exclusive(async () => {
      const choice = await confirm({
        title: 'FAQ の取り込み',
        text: '取り込むファイルに、すでにある質問と同じ質問があったときはどうしますか？',
        choices: [
          { choice: 'overwrite', label: '上書きする' },
          { choice: 'skip', label: '今の内容を残す', primary: true },
          { choice: 'cancel', label: 'キャンセル' },
        ],
        initial: 'skip',
      });
      if (choice !== 'overwrite' && choice !== 'skip') return;
      const o = await api.importFile(choice === 'overwrite');
      sayOutcome(o, importSummary(o.raw));
      if (o.ok) {
        images = new Map();
        await load({ keep: true, changed: true });
      }
    });
  }

  function exportFile(): void {
    if (items.length === 0) return;
    clearError();
    void exclusive(async () => {
      const o = await api.exportFile(query.trim(), category);
      const path = typeof o.raw.path === 'string' ? o.raw.path : '';
      sayOutcome(o, path ? `書き出しました: ${path}` : '書き出しました');
    });
  }

  // ---- editor ------------------------------------------------------------------------

  const datalist = h('datalist', { id: DATALIST_ID });
  const questionInput = h('input', {
    name: 'question',
    class: 'faq-input',
    required: true,
    autocomplete: 'off',
    'aria-describedby': 'faq-question-error',
  });
  const questionError = h('span', { class: 'faq-field-error', id: 'faq-question-error', role: 'alert' });
  const categoryInput = h('input', {
    name: 'category',
    class: 'faq-input',
    list: DATALIST_ID,
    autocomplete: 'off',
    placeholder: '例: 使い方',
  });
  const answerInput = h('textarea', {
    name: 'answer',
    class: 'faq-input faq-answer-input',
    spellcheck: 'false',
    placeholder: '回答を Markdown で書きます。\n\n## 見出し\n- 箇条書き\n![画像の説明](画像.png)',
  });
  const preview = h('div', { class: 'faq-preview faq-md', 'aria-label': 'プレビュー' });
  const editorTitle = h('div', { class: 'faq-dialog-title', id: 'faq-editor-title' });
  const editorMessage = h('span', { class: 'faq-editor-message', role: 'alert' });
  const saveButton = h('button', { type: 'submit', class: 'faq-btn primary' }, '保存');
  const cancelButton = h('button', { type: 'button', class: 'faq-btn', 'data-act': 'cancel' }, 'キャンセル');

  const editor = h(
    'form',
    {
      class: 'faq-editor',
      role: 'dialog',
      'aria-modal': 'true',
      'aria-labelledby': 'faq-editor-title',
      novalidate: true,
      autocomplete: 'off',
    },
    editorTitle,
    h(
      'div',
      { class: 'faq-editor-body' },
      h(
        'div',
        { class: 'faq-editor-fields' },
        h(
          'label',
          { class: 'faq-field faq-field-question' },
          h('span', { class: 'faq-label' }, '質問', h('span', { class: 'faq-required' }, '（必須）')),
          questionInput,
          questionError,
        ),
        h('label', { class: 'faq-field faq-field-category' }, h('span', { class: 'faq-label' }, '分類'), categoryInput),
      ),
      h(
        'div',
        { class: 'faq-editor-split' },
        h(
          'label',
          { class: 'faq-field faq-pane' },
          h('span', { class: 'faq-label' }, '回答', h('span', { class: 'faq-label-note' }, 'Markdown')),
          answerInput,
        ),
        h(
          'div',
          { class: 'faq-field faq-pane' },
          h('span', { class: 'faq-label' }, 'プレビュー'),
          h('div', { class: 'faq-preview-box' }, preview),
        ),
      ),
    ),
    h(
      'div',
      { class: 'faq-dialog-buttons' },
      h('span', { class: 'faq-editor-hint' }, 'Ctrl+Enter で保存　Esc でキャンセル'),
      editorMessage,
      saveButton,
      cancelButton,
    ),
    datalist,
  );
  const editorLayer = h('div', { class: 'faq-overlay faq-editor-layer', hidden: true }, editor);
  root.append(editorLayer);

  let editingId: number | null = null;
  let saving = false;
  let previewTimer: ReturnType<typeof setTimeout> | undefined;
  let returnFocus: HTMLElement | null = null;

  const editorOpen = () => !editorLayer.hidden;

  function openEditor(item: FaqItem | null): void {
    if (overlayOpen() || busy) return;
    clearError();
    editingId = item ? item.id : null;
    editorTitle.textContent = item ? 'FAQ の編集' : 'FAQ の追加';
    questionInput.value = item?.question ?? '';
    categoryInput.value = item ? item.category : category;
    answerInput.value = item?.answer ?? '';
    questionError.textContent = '';
    questionInput.removeAttribute('aria-invalid');
    editorMessage.textContent = '';
    saveButton.disabled = false;
    returnFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    editorLayer.hidden = false;
    refreshPreview();
    questionInput.focus();
    questionInput.setSelectionRange(questionInput.value.length, questionInput.value.length);
  }

  function closeEditor(): void {
    clearTimeout(previewTimer);
    editorLayer.hidden = true;
    editingId = null;
    preview.replaceChildren();
    restoreFocus();
  }

  function restoreFocus(): void {
    const target = returnFocus && root.contains(returnFocus) ? returnFocus : list;
    returnFocus = null;
    target.focus();
  }

  function refreshPreview(): void {
    clearTimeout(previewTimer);
    const top = preview.parentElement?.scrollTop ?? 0;
    fillAnswer(preview, answerInput.value, '回答を書くと、ここに表示のされ方が出ます。');
    if (preview.parentElement) preview.parentElement.scrollTop = top;
  }

  answerInput.addEventListener('input', () => {
    clearTimeout(previewTimer);
    previewTimer = setTimeout(refreshPreview, PREVIEW_DELAY_MS);
  });
  questionInput.addEventListener('input', () => {
    if (questionInput.value.trim() !== '') {
      questionError.textContent = '';
      questionInput.removeAttribute('aria-invalid');
    }
  });

  async function save(): Promise<void> {
    if (saving) return;
    const question = questionInput.value.trim();
    if (question === '') {
      questionError.textContent = '質問を入力してください';
      questionInput.setAttribute('aria-invalid', 'true');
      questionInput.focus();
      return;
    }
    saving = true;
    saveButton.disabled = true;
    editorMessage.textContent = '';
    const id = editingId;
    try {
      const o = await api.save({ id, question, answer: answerInput.value, category: categoryInput.value.trim() });
      if (!o.ok) {
        editorMessage.textContent = o.message || '保存できませんでした。';
        return;
      }
      const savedId = typeof o.raw.id === 'number' ? o.raw.id : Number(o.raw.id) || id;
      closeEditor();
      images = new Map();
      say(o.message || (id === null ? 'FAQ を追加しました' : 'FAQ を保存しました'), 'ok');
      await load({ keep: true, prefer: savedId, changed: true });
      // A new entry the program gave no id for is found by its question.
      if (savedId === null) {
        const found = items.find((i) => i.question === question);
        if (found) select({ ids: [found.id], anchor: found.id, cursor: found.id });
      }
    } catch (e) {
      if (editorOpen()) editorMessage.textContent = errorText(e);
      else say(errorText(e), 'error');
    } finally {
      saving = false;
      saveButton.disabled = false;
    }
  }

  editor.addEventListener('submit', (e) => {
    e.preventDefault();
    void save();
  });
  cancelButton.addEventListener('click', () => closeEditor());

  // ---- confirmation dialog -----------------------------------------------------------

  const confirmLayer = h('div', { class: 'faq-overlay faq-confirm-layer', hidden: true });
  root.append(confirmLayer);
  let settleConfirm: ((choice: string) => void) | null = null;

  const confirmOpen = () => !confirmLayer.hidden;
  const overlayOpen = () => editorOpen() || confirmOpen();

  function confirm(opts: ConfirmOptions): Promise<string> {
    const focusBack = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const choices = opts.choices.map((c) =>
      h(
        'button',
        {
          type: 'button',
          class: `faq-btn${c.primary ? ' primary' : ''}${c.danger ? ' danger' : ''}`,
          'data-choice': c.choice,
        },
        c.label,
      ),
    );
    const dialog = h(
      'div',
      {
        class: 'faq-confirm',
        role: 'dialog',
        'aria-modal': 'true',
        'aria-labelledby': 'faq-confirm-title',
        'aria-describedby': 'faq-confirm-text',
      },
      h('div', { class: 'faq-dialog-title', id: 'faq-confirm-title' }, opts.title),
      h(
        'div',
        { class: 'faq-dialog-body' },
        h('p', { class: 'faq-confirm-text', id: 'faq-confirm-text' }, opts.text),
        opts.list && opts.list.length > 0
          ? h('ul', { class: 'faq-confirm-list' }, ...opts.list.map((q) => h('li', {}, q)))
          : null,
        opts.note ? h('p', { class: 'faq-confirm-note' }, opts.note) : null,
      ),
      h('div', { class: 'faq-dialog-buttons' }, ...choices),
    );
    confirmLayer.replaceChildren(dialog);
    confirmLayer.hidden = false;
    (choices.find((b) => b.dataset.choice === opts.initial) ?? choices[0])?.focus();
    return new Promise<string>((resolve) => {
      settleConfirm = (choice) => {
        settleConfirm = null;
        confirmLayer.hidden = true;
        confirmLayer.replaceChildren();
        (focusBack && root.contains(focusBack) && !editorLayer.contains(focusBack) ? focusBack : list).focus();
        resolve(choice);
      };
      dialog.addEventListener('click', (e) => {
        const b = (e.target as Element).closest<HTMLElement>('[data-choice]');
        if (b) settleConfirm?.(b.dataset.choice ?? 'cancel');
      });
    });
  }

  // ---- events --------------------------------------------------------------------------

  let searchTimer: ReturnType<typeof setTimeout> | undefined;

  function applySearch(now: boolean): void {
    clearTimeout(searchTimer);
    const run = () => {
      if (search.value === query) return;
      query = search.value;
      void load();
    };
    if (now) run();
    else searchTimer = setTimeout(run, SEARCH_DELAY_MS);
  }

  search.addEventListener('input', () => {
    clearError();
    applySearch(false);
  });
  categorySelect.addEventListener('change', () => {
    clearError();
    category = categorySelect.value;
    void load();
  });

  buttons.add.addEventListener('click', () => openEditor(null));
  buttons.edit.addEventListener('click', () => {
    const one = single();
    if (one) openEditor(one);
  });
  buttons.delete.addEventListener('click', removeSelected);
  buttons.up.addEventListener('click', () => move(-1));
  buttons.down.addEventListener('click', () => move(1));
  buttons.copy.addEventListener('click', copyShown);
  buttons.import.addEventListener('click', importFile);
  buttons.export.addEventListener('click', exportFile);

  list.addEventListener('click', (e) => {
    const li = (e.target as Element).closest<HTMLElement>('.faq-item');
    if (!li) return;
    clearError();
    select(clickSelect(order, sel, Number(li.dataset.id), { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey }));
  });
  list.addEventListener('mousedown', (e) => {
    // Shift+click picks a range, not text.
    if (e.shiftKey) e.preventDefault();
  });
  list.addEventListener('dblclick', (e) => {
    const li = (e.target as Element).closest<HTMLElement>('.faq-item');
    const item = li ? byId(Number(li.dataset.id)) : undefined;
    if (item) openEditor(item);
  });
  list.addEventListener('focus', () => {
    if (sel.cursor === null && order.length > 0) select(stepSelect(order, sel, 'first'));
  });

  // Links in answers and in the preview are opened by the program; the page never navigates.
  root.addEventListener('click', (e) => {
    const a = (e.target as Element).closest?.('a');
    if (!a || !root.contains(a)) return;
    e.preventDefault();
    const href = a.getAttribute('data-href');
    if (href && a.closest('.faq-md')) void openLink(href);
  });
  root.addEventListener('auxclick', (e) => {
    if ((e.target as Element).closest?.('a')) e.preventDefault();
  });

  function listKeys(e: KeyboardEvent): boolean {
    const ctrl = e.ctrlKey || e.metaKey;
    const steps: Record<string, Step> = { ArrowUp: -1, ArrowDown: 1, Home: 'first', End: 'last' };
    if (e.altKey && (e.key === 'ArrowUp' || e.key === 'ArrowDown')) {
      move(e.key === 'ArrowUp' ? -1 : 1);
      return true;
    }
    if (e.key in steps && !e.altKey && !ctrl) {
      select(stepSelect(order, sel, steps[e.key], e.shiftKey));
      return true;
    }
    if (e.key === 'PageUp' || e.key === 'PageDown') {
      const rows = Math.max(1, Math.floor(list.clientHeight / 30) - 1);
      let next = sel;
      for (let i = 0; i < rows; i++) next = stepSelect(order, next, e.key === 'PageUp' ? -1 : 1, e.shiftKey);
      select(next);
      return true;
    }
    if (ctrl && !e.altKey && e.key.toLowerCase() === 'a') {
      select(selectAll(order, sel));
      return true;
    }
    if (e.key === 'Delete' && !ctrl && !e.altKey) {
      removeSelected();
      return true;
    }
    if ((e.key === 'Enter' || e.key === 'F2') && !ctrl && !e.altKey) {
      const one = single();
      if (one) openEditor(one);
      return true;
    }
    return false;
  }

  function editorKeys(e: KeyboardEvent): boolean {
    if (e.key === 'Escape') {
      closeEditor();
      return true;
    }
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      void save();
      return true;
    }
    if (e.key === 'Tab') return keepTabInside(e, editor);
    return false;
  }

  function confirmKeys(e: KeyboardEvent): boolean {
    if (e.key === 'Escape') {
      settleConfirm?.('cancel');
      return true;
    }
    if (e.key === 'Tab') return keepTabInside(e, confirmLayer);
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      const all = [...confirmLayer.querySelectorAll<HTMLElement>('[data-choice]')];
      const at = all.indexOf(document.activeElement as HTMLElement);
      all[(at + (e.key === 'ArrowLeft' ? -1 : 1) + all.length) % all.length]?.focus();
      return true;
    }
    return false;
  }

  root.addEventListener('keydown', (e) => {
    let handled = false;
    if (confirmOpen()) {
      handled = confirmKeys(e);
      // The dialog is modal: nothing behind it reacts, Enter and Space still press its buttons.
      if (!handled && !['Enter', ' ', 'Tab'].includes(e.key)) e.preventDefault();
      e.stopPropagation();
    } else if (editorOpen()) {
      handled = editorKeys(e);
      if (e.key !== 'F1') e.stopPropagation();
    } else if (e.target === search && e.key === 'Escape' && search.value !== '') {
      search.value = '';
      applySearch(true);
      handled = true;
    } else if (e.target === search && (e.key === 'ArrowDown' || e.key === 'Enter')) {
      applySearch(true);
      list.focus();
      if (e.key === 'ArrowDown' && sel.cursor === null) select(stepSelect(order, sel, 'first'));
      handled = true;
    } else if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'f') {
      search.focus();
      search.select();
      handled = true;
    } else if (e.key === 'Insert' && !e.ctrlKey && !e.shiftKey && !e.altKey && !isEditable(e.target)) {
      openEditor(null);
      handled = true;
    } else if (e.target === list) {
      handled = listKeys(e);
    } else if (e.key === 'Enter' && e.target instanceof HTMLElement && e.target.matches('a[data-href]')) {
      const href = e.target.getAttribute('data-href');
      if (href) void openLink(href);
      handled = true;
    }
    if (handled) {
      e.preventDefault();
      e.stopPropagation();
    } else if (isEditable(e.target) && e.key !== 'Escape' && !/^F\d+$/.test(e.key)) {
      // Typing in a field is for the field, not for the window's shortcuts behind the help screen.
      e.stopPropagation();
    }
  });

  renderCategories();
  renderList();
  void load();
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
