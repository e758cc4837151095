import { describe, expect, it } from 'vitest';
import {
  clickRow,
  moveBy,
  NO_SELECTION,
  pressRow,
  reconcile,
  rightClickRow,
  selectAll,
  selectOnly,
  targetRow,
  toggleFocused,
  typeAhead,
  type Selection,
} from './selection';

const names = ['a', 'b', 'c', 'd', 'e', 'f'];
const sel = (picked: string[], focus: number, anchor = focus): Selection => ({
  selected: new Set(picked),
  focus,
  anchor,
});
const picked = (s: Selection) => [...s.selected].sort();
const none = { ctrl: false, shift: false };
const ctrl = { ctrl: true, shift: false };
const shift = { ctrl: false, shift: true };
const both = { ctrl: true, shift: true };

describe('clicking rows', () => {
  it.each([
    ['a plain click selects only that row', sel(['a', 'b'], 1), 3, none, ['d'], 3, 3],
    ['Ctrl adds a row', sel(['a'], 0), 2, ctrl, ['a', 'c'], 2, 2],
    ['Ctrl removes a selected row', sel(['a', 'c'], 2), 0, ctrl, ['c'], 0, 0],
    ['Shift selects from the anchor', sel(['b'], 1), 4, shift, ['b', 'c', 'd', 'e'], 4, 1],
    ['Shift works upwards', sel(['e'], 4), 1, shift, ['b', 'c', 'd', 'e'], 1, 4],
    ['Shift again replaces the range, anchor kept', sel(['b', 'c', 'd', 'e'], 4, 1), 2, shift, ['b', 'c'], 2, 1],
    ['Ctrl+Shift adds the range to what was picked', sel(['a', 'f'], 4, 4), 2, both, ['a', 'c', 'd', 'e', 'f'], 2, 4],
    ['Shift without an anchor selects the row', NO_SELECTION, 2, shift, ['c'], 2, 2],
  ] as const)('%s', (_l, start, row, m, want, focus, anchor) => {
    const s = clickRow(start, names, row, m);
    expect(picked(s)).toEqual(want);
    expect([s.focus, s.anchor]).toEqual([focus, anchor]);
  });

  it('a click on the empty area clears the selection', () => {
    expect(picked(clickRow(sel(['a', 'b'], 1), names, -1, none))).toEqual([]);
  });

  it('a right click inside the selection keeps it, outside replaces it', () => {
    expect(picked(rightClickRow(sel(['b', 'c'], 1), names, 2))).toEqual(['b', 'c']);
    expect(picked(rightClickRow(sel(['b', 'c'], 1), names, 4))).toEqual(['e']);
  });
});

describe('keyboard', () => {
  it.each([
    ['ArrowDown', 2, 3],
    ['ArrowDown', 5, 5],
    ['ArrowDown', -1, 0],
    ['ArrowUp', 0, 0],
    ['ArrowUp', 3, 2],
    ['PageDown', 1, 4],
    ['PageDown', 4, 5],
    ['PageUp', 4, 1],
    ['PageUp', 1, 0],
    ['Home', 4, 0],
    ['End', 1, 5],
  ])('%s from row %d goes to row %d (three rows a page)', (key, from, to) => {
    expect(targetRow(key, from, names.length, 3)).toBe(to);
  });

  it('has nowhere to go in an empty folder', () => {
    expect(targetRow('ArrowDown', -1, 0, 3)).toBe(-1);
    expect(moveBy(NO_SELECTION, [], 'End', none, 3)).toBe(NO_SELECTION);
  });

  it.each([
    ['plain moves the selection', sel(['b'], 1), 'ArrowDown', none, ['c'], 2, 2],
    ['Shift extends from the anchor', sel(['b'], 1), 'End', shift, ['b', 'c', 'd', 'e', 'f'], 5, 1],
    ['Shift back over the anchor flips the range', sel(['b', 'c'], 2, 1), 'Home', shift, ['a', 'b'], 0, 1],
    ['Ctrl moves only the focus', sel(['b'], 1), 'ArrowDown', ctrl, ['b'], 2, 1],
  ] as const)('%s', (_l, start, key, m, want, focus, anchor) => {
    const s = moveBy(start, names, key, m, 3);
    expect(picked(s)).toEqual(want);
    expect([s.focus, s.anchor]).toEqual([focus, anchor]);
  });

  it('Ctrl+Space picks the focused row after Ctrl moves', () => {
    let s = sel(['b'], 1);
    s = moveBy(s, names, 'ArrowDown', ctrl, 3);
    s = moveBy(s, names, 'ArrowDown', ctrl, 3);
    s = toggleFocused(s, names);
    expect(picked(s)).toEqual(['b', 'd']);
  });

  it('Ctrl+A selects everything and keeps the focus', () => {
    const s = selectAll(names, sel(['c'], 2));
    expect(picked(s)).toEqual(names);
    expect(s.focus).toBe(2);
  });
});

describe('type-ahead', () => {
  const files = ['Apple.txt', 'apricot.txt', 'banana.txt', 'Berry.txt', '資料1', '資料2', '報告書'];
  it.each([
    ['first match, ignoring case', 'b', -1, 2],
    ['next match for the same letter again', 'b', 2, 3],
    ['wraps round', 'a', 1, 0],
    ['a longer prefix', 'apr', 0, 1],
    ['a longer prefix may stay on the focused row', 'ber', 3, 3],
    ['Japanese names', '資料', -1, 4],
    ['repeated letter steps on', 'bb', 2, 3],
    ['no match', 'z', 0, -1],
  ])('%s', (_l, text, focus, want) => {
    expect(typeAhead(files, text, focus)).toBe(want);
  });
});

describe('after a refresh', () => {
  it('drops names that went away and follows rows that moved', () => {
    const before = ['a', 'b', 'c', 'd'];
    const after = ['new', 'a', 'c', 'd'];
    const s = reconcile(sel(['b', 'c'], 2, 1), after, before);
    expect(picked(s)).toEqual(['c']);
    expect(s.focus).toBe(2); // 'c' moved from 2 to 2 (one added above, one gone above)
    expect(s.anchor).toBe(1); // 'b' went away: the anchor keeps its place
  });

  it('follows a focused row pushed down by new entries', () => {
    const s = reconcile(selectOnly(['x', 'y'], 1), ['a', 'b', 'x', 'y'], ['x', 'y']);
    expect(s.focus).toBe(3);
    expect(picked(s)).toEqual(['y']);
  });

  it('keeps positions inside a shorter list', () => {
    const s = reconcile(sel([], 5), ['a', 'b'], names);
    expect(s.focus).toBe(1);
  });
});

describe('pressing on a row, before any drag', () => {
  it.each([
    ['inside a larger selection: it stays until release', sel(['b', 'c', 'd'], 3), 2, none, ['b', 'c', 'd'], true],
    ['on an unselected row: selects it at once', sel(['b', 'c'], 2), 4, none, ['e'], false],
    ['on the only selected row: nothing to wait for', sel(['c'], 2), 2, none, ['c'], false],
    ['with Ctrl inside the selection: toggles at once', sel(['b', 'c'], 2), 1, ctrl, ['c'], false],
  ] as const)('%s', (_, start, i, m, want, release) => {
    const r = pressRow(start, names, i, m);
    expect(picked(r.sel)).toEqual(want);
    expect(r.sel.focus).toBe(i);
    expect(r.release).toBe(release);
  });
});
