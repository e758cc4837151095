// The form that adds or edits one entry, over the FAQ screen: question,
// category and the answer in Markdown beside a live preview of it. Escape
// cancels and Ctrl+Enter saves; the focus goes back where it came from.

import { errorText, type SaveRequest } from './api';
import { h, keepTabInside } from './dom';
import type { FaqItem, Outcome } from './model';

const PREVIEW_DELAY_MS = 120;
const DATALIST_ID = 'faq-category-options';

/** A save the program accepted. */
export interface Saved {
  outcome: Outcome;
  /** The entry that was edited, or null for a new one. */
  editedId: number | null;
  /** The entry's id as the program gave it (null when a new entry came back without one). */
  savedId: number | null;
  question: string;
}

export interface EditorDeps {
  /** The screen's element: the focus is given back only to something still in it. */
  root: HTMLElement;
  /** Where the focus goes when it cannot go back to where it was. */
  fallbackFocus: HTMLElement;
  save(entry: SaveRequest): Promise<Outcome>;
  fillAnswer(box: HTMLElement, source: string, whenEmpty: string): void;
  /** Runs after the editor has closed on a good save. */
  saved(s: Saved): Promise<void>;
  /** Shows a failure on the screen when the editor is no longer there to show it. */
  fail(text: string): void;
}

export interface Editor {
  layer: HTMLElement;
  isOpen(): boolean;
  /** Opens for `item`, or for a new entry in `category`. */
  open(item: FaqItem | null, category: string): void;
  /** The names offered while typing a category. */
  setCategories(names: readonly string[]): void;
  /** The editor's keys while it is open; true when the key was its own. */
  keys(e: KeyboardEvent): boolean;
}

export function createEditor(deps: EditorDeps): Editor {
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

  const form = h(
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
  const layer = h('div', { class: 'faq-overlay faq-editor-layer', hidden: true }, form);

  let editingId: number | null = null;
  let saving = false;
  let previewTimer: ReturnType<typeof setTimeout> | undefined;
  let returnFocus: HTMLElement | null = null;

  const isOpen = () => !layer.hidden;

  function open(item: FaqItem | null, category: string): void {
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
    layer.hidden = false;
    refreshPreview();
    questionInput.focus();
    questionInput.setSelectionRange(questionInput.value.length, questionInput.value.length);
  }

  function close(): void {
    clearTimeout(previewTimer);
    layer.hidden = true;
    editingId = null;
    preview.replaceChildren();
    restoreFocus();
  }

  function restoreFocus(): void {
    const target = returnFocus && deps.root.contains(returnFocus) ? returnFocus : deps.fallbackFocus;
    returnFocus = null;
    target.focus();
  }

  function refreshPreview(): void {
    clearTimeout(previewTimer);
    const top = preview.parentElement?.scrollTop ?? 0;
    deps.fillAnswer(preview, answerInput.value, '回答を書くと、ここに表示のされ方が出ます。');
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
      const o = await deps.save({ id, question, answer: answerInput.value, category: categoryInput.value.trim() });
      if (!o.ok) {
        editorMessage.textContent = o.message || '保存できませんでした。';
        return;
      }
      const savedId = typeof o.raw.id === 'number' ? o.raw.id : Number(o.raw.id) || id;
      close();
      await deps.saved({ outcome: o, editedId: id, savedId, question });
    } catch (e) {
      if (isOpen()) editorMessage.textContent = errorText(e);
      else deps.fail(errorText(e));
    } finally {
      saving = false;
      saveButton.disabled = false;
    }
  }

  form.addEventListener('submit', (e) => {
    e.preventDefault();
    void save();
  });
  cancelButton.addEventListener('click', () => close());

  function keys(e: KeyboardEvent): boolean {
    if (e.key === 'Escape') {
      close();
      return true;
    }
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      void save();
      return true;
    }
    if (e.key === 'Tab') return keepTabInside(e, form);
    return false;
  }

  return {
    layer,
    isOpen,
    open,
    setCategories: (names) => datalist.replaceChildren(...names.map((name) => h('option', { value: name }))),
    keys,
  };
}
