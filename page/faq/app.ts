// The FAQ screen: a filterable list of questions on the left, the selected
// answer on the right, and an editor and confirmations that open over it.
// It runs inside the main page's help screen (and on its own while being
// worked on), so it keeps to its own element: its keys stop at it, its dialogs
// cover only it, and every failure ends in its message line. This file holds
// the screen's state and wires its parts to it: reading the list, selecting,
// and the actions of the toolbar and the keys.

import { copyText } from '../src/lib/clipboard';
import { createAnswers } from './answer';
import { errorText, faqApi, type FaqApi } from './api';
import { createConfirm } from './confirm';
import { h, isEditable } from './dom';
import { createEditor, type Saved } from './editor';
import { countText, emptyText, importSummary, listSample } from './format';
import { canMove, groupByCategory, shownOrder, type FaqGroup } from './group';
import { createQuestionList } from './list';
import { createMessageLine } from './message';
import type { FaqItem } from './model';
import {
  clickSelect,
  EMPTY_SELECTION,
  keepSelection,
  selectAll,
  stepSelect,
  type Selection,
  type Step,
} from './selection';
import { createToolbar } from './toolbar';
import { createEntryView } from './view';

const SEARCH_DELAY_MS = 150;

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

  const byId = (id: number) => items.find((i) => i.id === id);
  const filtered = () => query.trim() !== '' || category !== '';

  // ---- parts -----------------------------------------------------------------

  const toolbar = createToolbar();
  const { search, categorySelect, buttons } = toolbar;
  const list = createQuestionList();
  const answers = createAnswers(
    (path) => api.image(path),
    () => imageBase,
  );
  const view = createEntryView(answers);
  const count = h('span', { class: 'faq-count' });
  const messages = createMessageLine();
  const { say, clearError, sayOutcome } = messages;
  const editor = createEditor({
    root,
    fallbackFocus: list.element,
    save: (entry) => api.save(entry),
    fillAnswer: answers.fill,
    saved: afterSave,
    fail: (text) => say(text, 'error'),
  });
  const confirm = createConfirm((before) =>
    before && root.contains(before) && !editor.layer.contains(before) ? before : list.element,
  );
  const overlayOpen = () => editor.isOpen() || confirm.isOpen();

  root.append(
    toolbar.element,
    h('div', { class: 'faq-main' }, h('div', { class: 'faq-side' }, list.element), view.element),
    h('div', { class: 'faq-statusbar' }, count, messages.element),
    editor.layer,
    confirm.layer,
  );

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
    toolbar.showCategories(categories, category);
    editor.setCategories(categories);
  }

  function renderCount(): void {
    count.textContent = loaded ? countText(items.length, total, filtered()) : '';
  }

  function renderList(): void {
    let empty: string | null = null;
    if (unread) empty = 'FAQ を読み込めませんでした。';
    else if (loaded && items.length === 0) empty = emptyText(query, category);
    list.show(groups, empty);
    renderCount();
    renderSelection();
  }

  function renderSelection(): void {
    list.mark(sel);
    const one = single();
    toolbar.update({
      single: one !== undefined,
      selected: sel.ids.length,
      canUp: one !== undefined && canMove(groups, one.id, -1),
      canDown: one !== undefined && canMove(groups, one.id, 1),
      filtered: filtered(),
      shown: items.length,
    });
    view.show(one, sel.ids.length, items.length, imageBase);
  }

  function single(): FaqItem | undefined {
    return sel.ids.length === 1 ? byId(sel.ids[0]) : undefined;
  }

  function select(next: Selection): void {
    sel = next;
    renderSelection();
    list.scrollTo(sel.cursor);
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

  function openEditor(item: FaqItem | null): void {
    if (overlayOpen() || busy) return;
    clearError();
    editor.open(item, category);
  }

  async function afterSave({ outcome: o, editedId, savedId, question }: Saved): Promise<void> {
    answers.forget();
    say(o.message || (editedId === null ? 'FAQ を追加しました' : 'FAQ を保存しました'), 'ok');
    await load({ keep: true, prefer: savedId, changed: true });
    // A new entry the program gave no id for is found by its question.
    if (savedId === null) {
      const found = items.find((i) => i.question === question);
      if (found) select({ ids: [found.id], anchor: found.id, cursor: found.id });
    }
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

  function removeSelected(): void {
    if (sel.ids.length === 0 || overlayOpen()) return;
    clearError();
    const ids = [...sel.ids];
    const questions = ids.map((id) => byId(id)?.question ?? '').filter(Boolean);
    const { shown, more } = listSample(questions);
    void exclusive(async () => {
      const choice = await confirm.ask({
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
        answers.forget();
        await load({ keep: true, changed: true });
      }
    });
  }

  function move(delta: -1 | 1): void {
    const one = single();
    if (!one || filtered() || !canMove(groups, one.id, delta) || overlayOpen()) return;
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
      if ((await api.copy(text).catch(() => null))?.ok) {
        say(`表示中の FAQ（${shownCount} 件）をコピーしました`, 'ok');
        return;
      }
      // An older program without its own clipboard: the page's copy command.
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
      const choice = await confirm.ask({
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
        answers.forget();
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

  list.element.addEventListener('click', (e) => {
    const id = list.idAt(e.target);
    if (id === null) return;
    clearError();
    select(clickSelect(order, sel, id, { ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey }));
  });
  list.element.addEventListener('dblclick', (e) => {
    const id = list.idAt(e.target);
    const item = id !== null ? byId(id) : undefined;
    if (item) openEditor(item);
  });
  list.element.addEventListener('focus', () => {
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
      const rows = list.pageRows();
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

  root.addEventListener('keydown', (e) => {
    let handled = false;
    if (confirm.isOpen()) {
      handled = confirm.keys(e);
      // The dialog is modal: nothing behind it reacts, Enter and Space still press its buttons.
      if (!handled && !['Enter', ' ', 'Tab'].includes(e.key)) e.preventDefault();
      e.stopPropagation();
    } else if (editor.isOpen()) {
      handled = editor.keys(e);
      if (e.key !== 'F1') e.stopPropagation();
    } else if (e.target === search && e.key === 'Escape' && search.value !== '') {
      search.value = '';
      applySearch(true);
      handled = true;
    } else if (e.target === search && (e.key === 'ArrowDown' || e.key === 'Enter')) {
      applySearch(true);
      list.element.focus();
      if (e.key === 'ArrowDown' && sel.cursor === null) select(stepSelect(order, sel, 'first'));
      handled = true;
    } else if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'f') {
      search.focus();
      search.select();
      handled = true;
    } else if (e.key === 'Insert' && !e.ctrlKey && !e.shiftKey && !e.altKey && !isEditable(e.target)) {
      openEditor(null);
      handled = true;
    } else if (e.target === list.element) {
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
