import { describe, expect, it } from 'vitest';
import { canMove, groupByCategory, shownOrder } from './group';
import type { FaqItem } from './model';

const item = (id: number, category: string): FaqItem => ({
  id,
  question: `Q${id}`,
  answer: '',
  category,
  sortOrder: id,
  updatedAt: null,
});

const layout = (items: FaqItem[]) => groupByCategory(items).map((g) => [g.category, g.items.map((i) => i.id)]);

describe('groupByCategory', () => {
  it.each<[string, FaqItem[], unknown[]]>([
    ['nothing', [], []],
    [
      'categories in the order the program lists them',
      [item(1, '使い方'), item(2, '使い方'), item(3, '設定'), item(4, '')],
      [
        ['使い方', [1, 2]],
        ['設定', [3]],
        ['', [4]],
      ],
    ],
    [
      'a category met again later gets a heading of its own, so the stored order stays visible',
      [item(1, 'A'), item(2, 'B'), item(3, 'A')],
      [
        ['A', [1]],
        ['B', [2]],
        ['A', [3]],
      ],
    ],
  ])('%s', (_name, items, want) => {
    expect(layout(items)).toEqual(want);
  });

  it('keyboard order follows what is shown', () => {
    expect(shownOrder(groupByCategory([item(1, 'A'), item(2, 'B'), item(3, 'A')]))).toEqual([1, 2, 3]);
  });
});

describe('canMove', () => {
  const groups = groupByCategory([item(1, 'A'), item(2, 'A'), item(3, 'A'), item(4, 'B'), item(5, 'C'), item(6, 'C')]);
  it.each<[number, -1 | 1, boolean]>([
    [1, -1, false],
    [1, 1, true],
    [2, -1, true],
    [2, 1, true],
    // Across a heading: the entry joins the neighbouring category's run.
    [3, 1, true],
    [3, -1, true],
    [4, -1, true],
    [4, 1, true],
    [5, -1, true],
    [6, 1, false],
    [6, -1, true],
    [99, 1, false],
  ])('entry %i by %i → %s', (id, delta, want) => {
    expect(canMove(groups, id, delta)).toBe(want);
  });
});
