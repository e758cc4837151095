// The keys the list handles itself while it has the focus: moving and
// extending the selection, Enter to open, Ctrl+Space and Ctrl+A, the menu
// key (or Shift+F10) for the focused row, and typing the first letters of a
// name to jump to it. The window's own keys are in useShortcuts.ts.

import { useRef } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import { isMoveKey, moveBy, selectAll, selectOnly, toggleFocused, typeAhead, type Selection } from '../state/selection';
import { rowsPerPage } from '../state/virtual';
import { ROW_H, TOP_PAD } from './FileRow';
import { modsOf } from './useRowPress';

export interface ListKeysDeps {
  /** The entries in screen order, their names and the names as drawn. */
  items: DirItem[];
  names: string[];
  shownNames: string[];
  sel: Selection;
  setSel: (s: Selection | ((s: Selection) => Selection)) => void;
  renaming: boolean;
  body: { current: HTMLDivElement | null };
  /** Set to bring the focused row into view once the selection changed. */
  follow: { current: boolean };
  onOpen: (item: DirItem, newTab: boolean) => void;
  onMenu: (x: number, y: number, target: DirItem | null, selected: DirItem[]) => void;
}

export function useListKeys(d: ListKeysDeps) {
  const typed = useRef({ text: '', at: 0 });

  return (e: KeyboardEvent) => {
    const { items, names, sel, setSel, follow } = d;
    if (items.length === 0 || d.renaming) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (isMoveKey(e.key) && !e.altKey) {
      e.preventDefault();
      const page = rowsPerPage(d.body.current?.clientHeight ?? 240, ROW_H);
      follow.current = true;
      setSel((s) => moveBy(s, names, e.key, modsOf(e), page));
      return;
    }
    switch (e.key) {
      case 'Enter':
        if (sel.focus >= 0 && items[sel.focus] && !e.altKey) {
          e.preventDefault();
          d.onOpen(items[sel.focus], ctrl);
        }
        return;
      case ' ':
        if (ctrl) {
          e.preventDefault();
          setSel((s) => toggleFocused(s, names));
        }
        return;
      case 'a':
      case 'A':
        if (ctrl && !e.altKey) {
          e.preventDefault();
          setSel((s) => selectAll(names, s));
        }
        return;
      case 'ContextMenu':
      case 'F10': {
        if (e.key === 'F10' && !e.shiftKey) return;
        e.preventDefault();
        const body = d.body.current;
        const box = body?.getBoundingClientRect();
        const rowTop = (box?.top ?? 0) + TOP_PAD + sel.focus * ROW_H - (body?.scrollTop ?? 0);
        d.onMenu(
          (box?.left ?? 0) + 40,
          sel.focus >= 0 ? rowTop + ROW_H : (box?.top ?? 0) + 8,
          sel.focus >= 0 ? items[sel.focus] : null,
          items.filter((it) => sel.selected.has(it.name)),
        );
        return;
      }
      default:
        // Typing the first letters of a name jumps to it, as in Explorer.
        if (e.key.length === 1 && !ctrl && !e.altKey && e.key !== ' ') {
          const now = Date.now();
          const t = typed.current;
          t.text = now - t.at > 1000 ? e.key : t.text + e.key;
          t.at = now;
          const hit = typeAhead(d.shownNames, t.text, sel.focus);
          if (hit >= 0) {
            follow.current = true;
            setSel(selectOnly(names, hit));
          }
          e.preventDefault();
        }
    }
  };
}
