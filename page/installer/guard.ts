// Keeps the web view from acting like a browser: no reload, back or print
// from the keyboard, no page menu outside text fields, and no navigating away
// when a file is dropped on the window. A reload in the middle of an install
// would lose its log and result while the program goes on.

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

/** Whether the key would make the web view reload, go back or forward, print or open a new window. */
export function blockedKey(e: KeyLike, inTextField: boolean): boolean {
  const ctrl = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  if (key === 'F5' || key === 'BrowserBack' || key === 'BrowserForward' || key === 'BrowserRefresh') return true;
  if (ctrl && ['r', 'p', 'n', 's', 'o', 'u'].includes(key)) return true;
  if (e.altKey && (key === 'ArrowLeft' || key === 'ArrowRight' || key === 'Home')) return true;
  // Backspace goes back in some web views; in a text field it deletes a character.
  if (key === 'Backspace' && !inTextField) return true;
  return false;
}

function isTextField(t: EventTarget | null): boolean {
  if (!(t instanceof HTMLElement)) return false;
  if (t instanceof HTMLTextAreaElement) return true;
  return t instanceof HTMLInputElement && (t.type === 'text' || t.type === 'search');
}

export function guardPage(doc: Document = document): void {
  doc.addEventListener('keydown', (e) => {
    if (blockedKey(e, isTextField(e.target))) e.preventDefault();
  });
  doc.addEventListener('contextmenu', (e) => {
    if (!isTextField(e.target)) e.preventDefault();
  });
  for (const type of ['dragover', 'drop'] as const) {
    doc.addEventListener(type, (e) => {
      // Text may be dragged into the folder field; a file dropped anywhere would replace the page.
      const files = Array.from(e.dataTransfer?.types ?? []).includes('Files');
      if (files || !isTextField(e.target)) e.preventDefault();
    });
  }
}
