// The FAQ screen's message line: what the last action did, or why it failed.
// Good news fades after a while; an error stays until the user does the next thing.

import type { Outcome } from './model';
import { h } from './dom';

const OK_MESSAGE_MS = 6000;

export interface MessageLine {
  element: HTMLElement;
  say(text: string, kind: 'ok' | 'error'): void;
  /** Takes away an error, leaving good news to fade by itself. */
  clearError(): void;
  /** Shows what a reply says; `fallback` stands in when a success comes without a message. */
  sayOutcome(o: Outcome, fallback?: string): void;
}

export function createMessageLine(): MessageLine {
  const element = h('div', { class: 'faq-message', role: 'status', 'aria-live': 'polite' });
  let timer: ReturnType<typeof setTimeout> | undefined;

  const empty = () => {
    element.textContent = '';
    element.className = 'faq-message';
  };

  function say(text: string, kind: 'ok' | 'error'): void {
    clearTimeout(timer);
    element.textContent = text;
    element.className = `faq-message ${kind}`;
    if (kind === 'ok') {
      timer = setTimeout(() => element.classList.add('fading'), OK_MESSAGE_MS);
    }
  }

  function clearError(): void {
    if (element.classList.contains('error')) empty();
  }

  element.addEventListener('transitionend', () => {
    if (element.classList.contains('fading')) empty();
  });

  function sayOutcome(o: Outcome, fallback = ''): void {
    if (o.canceled && !o.ok) return;
    const text = o.message || (o.ok ? fallback : '処理に失敗しました。');
    if (text) say(text, o.ok ? 'ok' : 'error');
  }

  return { element, say, clearError, sayOutcome };
}
