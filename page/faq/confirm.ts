// The FAQ screen's own confirmation dialog. It covers only the screen (which
// may be one tab of the help screen), asks one question with a few answers and
// gives back the one chosen, or 'cancel' when the user backs out with Escape.

import { h, keepTabInside } from './dom';

export interface Choice {
  choice: string;
  label: string;
  primary?: boolean;
  danger?: boolean;
}

export interface ConfirmOptions {
  title: string;
  text: string;
  list?: string[];
  note?: string;
  choices: Choice[];
  /** The choice that has the focus when the dialog opens. */
  initial: string;
}

export interface ConfirmDialog {
  layer: HTMLElement;
  isOpen(): boolean;
  ask(opts: ConfirmOptions): Promise<string>;
  /** The dialog's keys while it is open; true when the key was its own. */
  keys(e: KeyboardEvent): boolean;
}

/** `focusAfter` says where the focus goes when the dialog closes, given where it was when it opened. */
export function createConfirm(focusAfter: (before: HTMLElement | null) => HTMLElement): ConfirmDialog {
  const layer = h('div', { class: 'faq-overlay faq-confirm-layer', hidden: true });
  let settle: ((choice: string) => void) | null = null;

  function ask(opts: ConfirmOptions): Promise<string> {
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
    layer.replaceChildren(dialog);
    layer.hidden = false;
    (choices.find((b) => b.dataset.choice === opts.initial) ?? choices[0])?.focus();
    return new Promise<string>((resolve) => {
      settle = (choice) => {
        settle = null;
        layer.hidden = true;
        layer.replaceChildren();
        focusAfter(focusBack).focus();
        resolve(choice);
      };
      dialog.addEventListener('click', (e) => {
        const b = (e.target as Element).closest<HTMLElement>('[data-choice]');
        if (b) settle?.(b.dataset.choice ?? 'cancel');
      });
    });
  }

  function keys(e: KeyboardEvent): boolean {
    if (e.key === 'Escape') {
      settle?.('cancel');
      return true;
    }
    if (e.key === 'Tab') return keepTabInside(e, layer);
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      const all = [...layer.querySelectorAll<HTMLElement>('[data-choice]')];
      const at = all.indexOf(document.activeElement as HTMLElement);
      all[(at + (e.key === 'ArrowLeft' ? -1 : 1) + all.length) % all.length]?.focus();
      return true;
    }
    return false;
  }

  return { layer, isOpen: () => !layer.hidden, ask, keys };
}
