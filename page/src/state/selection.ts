// Which rows of the list are selected, kept by name so that a refresh that
// reorders or adds entries keeps what the user picked. Positions (focus and
// anchor) index the list as it is sorted on screen.

import type { DirItem } from '../bridge/api';

export interface Selection {
  selected: Set<string>;
  /** The row with the keyboard focus, -1 for none. */
  focus: number;
  /** Where a Shift range starts. */
  anchor: number;
}

/** What the rest of the window knows of the selection: totals and the entries themselves. */
export interface ListSelection {
  count: number;
  bytes: number;
  files: number;
  /** The selected entries in screen order. */
  items: DirItem[];
  /** The entry with the keyboard focus. */
  focused: DirItem | null;
}

export const NO_LIST_SELECTION: ListSelection = { count: 0, bytes: 0, files: 0, items: [], focused: null };

export interface RevealRequest {
  names: string[];
  /** Each request is carried out once, when its names are in the list. */
  seq: number;
}

export const NO_SELECTION: Selection = { selected: new Set(), focus: -1, anchor: -1 };

export interface Mods {
  ctrl: boolean;
  shift: boolean;
}

function range(names: readonly string[], from: number, to: number, keep?: Set<string>): Set<string> {
  const [a, b] = from <= to ? [from, to] : [to, from];
  const next = new Set(keep);
  for (let k = Math.max(0, a); k <= b && k < names.length; k++) next.add(names[k]);
  return next;
}

export function selectOnly(names: readonly string[], i: number): Selection {
  if (i < 0 || i >= names.length) return { selected: new Set(), focus: -1, anchor: -1 };
  return { selected: new Set([names[i]]), focus: i, anchor: i };
}

/** A left click on row i, as Explorer treats Ctrl and Shift. */
export function clickRow(s: Selection, names: readonly string[], i: number, m: Mods): Selection {
  if (i < 0 || i >= names.length) return m.ctrl || m.shift ? s : NO_SELECTION;
  if (m.shift) {
    const from = s.anchor < 0 ? i : s.anchor;
    return { selected: range(names, from, i, m.ctrl ? s.selected : undefined), focus: i, anchor: from };
  }
  if (m.ctrl) {
    const next = new Set(s.selected);
    if (next.has(names[i])) next.delete(names[i]);
    else next.add(names[i]);
    return { selected: next, focus: i, anchor: i };
  }
  return selectOnly(names, i);
}

/**
 * Pressing the left button. On a row that is part of a larger selection the
 * selection stays, so that the whole of it can be dragged; it narrows to that
 * row only when the button comes up without a drag (release = true).
 */
export function pressRow(
  s: Selection,
  names: readonly string[],
  i: number,
  m: Mods,
): { sel: Selection; release: boolean } {
  const inside = i >= 0 && i < names.length && s.selected.has(names[i]) && s.selected.size > 1;
  if (inside && !m.ctrl && !m.shift) return { sel: { ...s, focus: i, anchor: i }, release: true };
  return { sel: clickRow(s, names, i, m), release: false };
}

/** A right click keeps a selection it lands in, so the menu acts on all of it. */
export function rightClickRow(s: Selection, names: readonly string[], i: number): Selection {
  if (i >= 0 && i < names.length && s.selected.has(names[i])) return { ...s, focus: i };
  return selectOnly(names, i);
}

export function selectAll(names: readonly string[], s: Selection): Selection {
  return { selected: new Set(names), focus: s.focus < 0 && names.length ? 0 : s.focus, anchor: s.anchor };
}

export function toggleFocused(s: Selection, names: readonly string[]): Selection {
  if (s.focus < 0 || s.focus >= names.length) return s;
  return clickRow(s, names, s.focus, { ctrl: true, shift: false });
}

const MOVE_KEYS = new Set(['ArrowDown', 'ArrowUp', 'PageDown', 'PageUp', 'Home', 'End']);

export function isMoveKey(key: string): boolean {
  return MOVE_KEYS.has(key);
}

/** Where a movement key takes the focus; page is the number of rows one screen holds. */
export function targetRow(key: string, focus: number, count: number, page: number): number {
  if (count === 0) return -1;
  const last = count - 1;
  switch (key) {
    case 'ArrowDown':
      return focus < 0 ? 0 : Math.min(last, focus + 1);
    case 'ArrowUp':
      return focus < 0 ? 0 : Math.max(0, focus - 1);
    case 'PageDown':
      return Math.min(last, Math.max(0, focus) + page);
    case 'PageUp':
      return Math.max(0, focus - page);
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return focus;
  }
}

/**
 * A movement key: plain moves the selection, Shift extends it from the
 * anchor, Ctrl moves only the focus (Ctrl+Space then picks rows one by one).
 */
export function moveBy(s: Selection, names: readonly string[], key: string, m: Mods, page: number): Selection {
  const to = targetRow(key, s.focus, names.length, page);
  if (to < 0) return s;
  if (m.shift) {
    const from = s.anchor < 0 ? Math.max(0, s.focus) : s.anchor;
    return { selected: range(names, from, to, m.ctrl ? s.selected : undefined), focus: to, anchor: from };
  }
  if (m.ctrl) return { ...s, focus: to };
  return selectOnly(names, to);
}

/** After a refresh: names that went away drop out, positions follow the rows they were on. */
export function reconcile(s: Selection, names: readonly string[], oldNames: readonly string[]): Selection {
  if (names === oldNames) return s;
  // A set of every name costs a hash of each; a folder opened afresh has no
  // selection to keep.
  let selected = s.selected;
  if (s.selected.size > 0) {
    const present = new Set(names);
    selected = new Set([...s.selected].filter((n) => present.has(n)));
  }
  const follow = (i: number): number => {
    if (i < 0) return -1;
    const name = oldNames[i];
    const at = name === undefined ? -1 : names.indexOf(name);
    return at >= 0 ? at : Math.min(i, names.length - 1);
  };
  return {
    selected: selected.size === s.selected.size ? s.selected : selected,
    focus: follow(s.focus),
    anchor: follow(s.anchor),
  };
}

/**
 * Typing the first letters of a name jumps to it. Repeating one letter steps
 * through the names starting with it, as Explorer does.
 */
export function typeAhead(names: readonly string[], text: string, focus: number): number {
  if (text === '' || names.length === 0) return -1;
  const lower = text.toLowerCase();
  const same = [...lower].every((c) => c === lower[0]);
  const starts = (i: number, t: string) => names[i].toLowerCase().startsWith(t);
  if (lower.length > 1 && !same) {
    // A longer prefix may still match the focused row itself.
    for (let k = 0; k < names.length; k++) {
      const i = (Math.max(0, focus) + k) % names.length;
      if (starts(i, lower)) return i;
    }
    return -1;
  }
  const one = lower[0];
  for (let k = 1; k <= names.length; k++) {
    const i = (Math.max(-1, focus) + k + names.length) % names.length;
    if (starts(i, one)) return i;
  }
  return -1;
}
