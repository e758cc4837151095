// Which entries are selected, as in a file list: a click picks one, Ctrl+click
// adds or removes one, Shift+click and Shift+arrows take the run from the
// anchor. Ids only; `order` is the entries' ids top to bottom as shown.

export interface Selection {
  /** Selected ids, in list order. */
  ids: number[];
  /** Where Shift ranges start from. */
  anchor: number | null;
  /** The entry the keyboard is on. */
  cursor: number | null;
}

export const EMPTY_SELECTION: Selection = { ids: [], anchor: null, cursor: null };

function inOrder(order: readonly number[], ids: Iterable<number>): number[] {
  const set = new Set(ids);
  return order.filter((id) => set.has(id));
}

function range(order: readonly number[], from: number | null, to: number): number[] {
  const a = from === null ? -1 : order.indexOf(from);
  const b = order.indexOf(to);
  if (b < 0) return [];
  if (a < 0) return [to];
  return order.slice(Math.min(a, b), Math.max(a, b) + 1);
}

export interface Modifiers {
  ctrl?: boolean;
  shift?: boolean;
}

export function clickSelect(order: readonly number[], sel: Selection, id: number, mods: Modifiers = {}): Selection {
  if (!order.includes(id)) return sel;
  if (mods.shift) {
    const anchor = sel.anchor !== null && order.includes(sel.anchor) ? sel.anchor : id;
    const run = range(order, anchor, id);
    const ids = mods.ctrl ? inOrder(order, [...sel.ids, ...run]) : run;
    return { ids, anchor, cursor: id };
  }
  if (mods.ctrl) {
    const has = sel.ids.includes(id);
    const ids = has ? sel.ids.filter((x) => x !== id) : inOrder(order, [...sel.ids, id]);
    return { ids, anchor: id, cursor: id };
  }
  return { ids: [id], anchor: id, cursor: id };
}

export type Step = -1 | 1 | 'first' | 'last';

/** Arrow keys, Home and End; with Shift the run from the anchor follows the cursor. */
export function stepSelect(order: readonly number[], sel: Selection, step: Step, shift = false): Selection {
  if (order.length === 0) return EMPTY_SELECTION;
  const at = sel.cursor === null ? -1 : order.indexOf(sel.cursor);
  let to: number;
  if (step === 'first') to = 0;
  else if (step === 'last') to = order.length - 1;
  else if (at < 0) to = step > 0 ? 0 : order.length - 1;
  else to = Math.min(order.length - 1, Math.max(0, at + step));
  return clickSelect(order, sel, order[to], { shift });
}

export function selectAll(order: readonly number[], sel: Selection): Selection {
  const cursor = sel.cursor !== null && order.includes(sel.cursor) ? sel.cursor : (order[0] ?? null);
  return { ids: [...order], anchor: sel.anchor ?? cursor, cursor };
}

/**
 * The selection after the list was read again: entries that are gone drop out;
 * `prefer` (a saved entry) wins; an empty result falls back to the entry now at
 * the cursor's old place, so after deleting the next one is ready to be read.
 */
export function keepSelection(
  before: readonly number[],
  order: readonly number[],
  sel: Selection,
  prefer: number | null = null,
): Selection {
  if (prefer !== null && order.includes(prefer)) return { ids: [prefer], anchor: prefer, cursor: prefer };
  const ids = inOrder(order, sel.ids);
  if (ids.length > 0) {
    const cursor = sel.cursor !== null && order.includes(sel.cursor) ? sel.cursor : ids[0];
    const anchor = sel.anchor !== null && order.includes(sel.anchor) ? sel.anchor : cursor;
    return { ids, anchor, cursor };
  }
  if (order.length === 0) return EMPTY_SELECTION;
  // Nothing that was selected is left: take the entry that followed it in the old order.
  const oldAt = sel.cursor === null ? -1 : before.indexOf(sel.cursor);
  let next: number | undefined;
  if (oldAt >= 0) {
    next = before.slice(oldAt + 1).find((id) => order.includes(id));
    next ??= before
      .slice(0, oldAt)
      .reverse()
      .find((id) => order.includes(id));
  }
  const id = next ?? order[0];
  return { ids: [id], anchor: id, cursor: id };
}
