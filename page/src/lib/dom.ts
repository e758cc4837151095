// Small questions about page elements shared by the keyboard and drop
// handlers.

/** True for an element where the user types text: keys and dropped text are its own. */
export function isTextField(el: EventTarget | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable;
}
