// The list shows entries under category headings in the program's own order
// of the entries: a heading starts wherever the category changes, so what the
// user sees top to bottom is exactly the stored order. A move (which swaps an
// entry with its neighbour in that order) therefore always shows, even when
// it carries an entry past a heading into the next category's run.

import type { FaqItem } from './model';

export const UNCATEGORIZED = '未分類';

export interface FaqGroup {
  category: string;
  items: FaqItem[];
}

export function groupByCategory(items: readonly FaqItem[]): FaqGroup[] {
  const groups: FaqGroup[] = [];
  for (const item of items) {
    const last = groups[groups.length - 1];
    if (last && last.category === item.category) last.items.push(item);
    else groups.push({ category: item.category, items: [item] });
  }
  return groups;
}

/** Entry ids top to bottom as shown. */
export function shownOrder(groups: readonly FaqGroup[]): number[] {
  return groups.flatMap((g) => g.items.map((i) => i.id));
}

/** Whether one entry can move up (-1) or down (+1): only the ends of the whole list have nowhere to go. */
export function canMove(groups: readonly FaqGroup[], id: number, delta: -1 | 1): boolean {
  const order = shownOrder(groups);
  const at = order.indexOf(id);
  if (at < 0) return false;
  const to = at + delta;
  return to >= 0 && to < order.length;
}
