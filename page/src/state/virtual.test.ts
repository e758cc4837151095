import { describe, expect, it } from 'vitest';
import { rowsPerPage, rowWindow, scrollToShow } from './virtual';

describe('rows to draw', () => {
  it.each([
    ['the top of a long list', 0, 240, 100000, 0, 21],
    ['the middle', 24 * 5000, 240, 100000, 4990, 5021],
    ['half a row scrolled', 24 * 5000 + 12, 240, 100000, 4990, 5021],
    ['the very end', 24 * 99990, 240, 100000, 99980, 100000],
    ['a short list', 0, 600, 5, 0, 5],
    ['a scroll past the end after the list shrank', 24 * 5000, 240, 30, 19, 30],
    ['an empty list', 0, 240, 0, 0, 0],
  ])('%s', (_l, top, viewport, count, start, end) => {
    expect(rowWindow(top, viewport, 24, count, 10)).toEqual({ start, end });
  });

  it('always covers every row that is on screen', () => {
    for (const top of [0, 7, 24, 1000, 2399, 23987]) {
      const w = rowWindow(top, 300, 24, 1000, 0);
      const firstOnScreen = Math.floor(top / 24);
      const lastOnScreen = Math.min(999, Math.floor((top + 300 - 1) / 24));
      expect(w.start).toBeLessThanOrEqual(firstOnScreen);
      expect(w.end).toBeGreaterThan(lastOnScreen);
    }
  });
});

describe('scrolling a row into view', () => {
  it.each([
    ['already visible', 240, 12, 240],
    ['above', 240, 3, 72],
    ['below', 0, 20, 21 * 24 - 240],
    ['last row partly cut off', 0, 9, 10 * 24 - 240],
    ['no row', 100, -1, 100],
  ])('%s', (_l, top, row, want) => {
    expect(scrollToShow(top, 240, 24, row)).toBe(want);
  });

  it('moves a page by a screen less one row, at least one', () => {
    expect(rowsPerPage(240, 24)).toBe(9);
    expect(rowsPerPage(10, 24)).toBe(1);
  });
});
