import { describe, expect, it } from 'vitest';
import { foldCount } from './crumbFold';

// Root, three folders and the folder shown; arrows of 12 px and a 28 px "…".
const m = { widths: [30, 80, 100, 90, 120], sep: 12, more: 28 };
const all = 30 + 80 + 100 + 90 + 120 + 4 * 12;

describe('folding the leading crumbs', () => {
  it.each([
    [all, 0],
    [all - 1, 1],
    [all - 3, 2], // "…" and its arrow cost 40 of the root's 42
    [28 + 12 + 90 + 12 + 120, 3],
    [28 + 12 + 120, 4],
    [50, 4], // the folder itself stays, cut short
  ])('in %i px folds %i', (available, folded) => {
    expect(foldCount(m, available)).toBe(folded);
  });

  it('never folds a lone root', () => {
    expect(foldCount({ widths: [30], sep: 12, more: 28 }, 10)).toBe(0);
  });
});
