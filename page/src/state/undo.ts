// What Ctrl+Z can take back, kept apart from the screen so that it can be
// checked without one: the last renames, moves, copies and deletes as the
// page saw them done, and the plans that take each back without touching
// anything that changed meanwhile.

import type { TrashItem } from '../bridge/api';
import { folderName, joinPath, parentPath, samePath } from '../lib/paths';

export type UndoEntry =
  /** `from` was renamed to `to` inside `folder`. */
  | { kind: 'rename'; folder: string; from: string; to: string }
  /** Each item went from `from` to `to` (the full paths). */
  | { kind: 'move'; items: { from: string; to: string }[] }
  /** The copies made, by their full paths. */
  | { kind: 'copy'; placed: string[] }
  /** Sent to the Trash between `after` and `before` (seconds since the epoch). */
  | { kind: 'delete'; paths: string[]; after: number; before: number };

const LIMIT = 20;

/** The entries, last done last; the oldest drop out past a small limit. */
export function pushUndo(stack: readonly UndoEntry[], entry: UndoEntry): UndoEntry[] {
  const next = [...stack, entry];
  return next.length > LIMIT ? next.slice(next.length - LIMIT) : next;
}

/**
 * The entry a paste leaves: a move or a copy, when every item landed and the
 * program said where. A paste that placed only some items, or an answer
 * without `placed`, leaves nothing to take back.
 */
export function pasteEntry(
  mode: 'copy' | 'move',
  sources: readonly string[],
  result: { done: number; errors: readonly string[]; placed?: readonly string[] },
  dest: string,
): UndoEntry | null {
  const placed = result.placed;
  if (!placed || placed.length === 0 || result.errors.length > 0 || placed.length !== sources.length) return null;
  // Only items that sit right inside the destination, each under a name of its own, are ever taken back.
  const inDest = (p: string) => !/[\\/]$/.test(p) && samePath(parentPath(p) ?? '', dest);
  if (!placed.every(inDest)) return null;
  if (mode === 'copy') return { kind: 'copy', placed: [...placed] };
  // A move onto its own place changes nothing that could be taken back.
  const items = sources.map((from, i) => ({ from, to: placed[i] })).filter((m) => !samePath(m.from, m.to));
  return items.length > 0 ? { kind: 'move', items } : null;
}

/** The status line once the entry was taken back. */
export function undoneMessage(e: UndoEntry): string {
  switch (e.kind) {
    case 'rename':
      return '名前の変更を元に戻しました';
    case 'move':
      return '移動を元に戻しました';
    case 'copy':
      return 'コピーを元に戻しました（コピーした項目はごみ箱に移動しました）';
    case 'delete':
      return '削除を元に戻しました';
  }
}

/** The title of the dialog when the entry cannot be taken back. */
export function undoFailedTitle(e: UndoEntry): string {
  switch (e.kind) {
    case 'rename':
      return '名前の変更を元に戻せませんでした';
    case 'move':
      return '移動を元に戻せませんでした';
    case 'copy':
      return 'コピーを元に戻せませんでした';
    case 'delete':
      return '削除を元に戻せませんでした';
  }
}

export const CHANGED_MEANWHILE = 'その後にファイルが変更されたため、元に戻せません。';

/**
 * The moves that take a move back, per folder the items came from: which
 * placed items go there, and the renames that give back names the paste had
 * numbered. Refuses (null) when something now stands where an item would
 * go back, or an item is gone from where it was placed: `exists(path)`
 * says what the folders hold now.
 */
export function moveBackPlan(
  items: readonly { from: string; to: string }[],
  exists: (path: string) => boolean,
): { folder: string; paths: string[]; renames: { at: string; name: string }[] }[] | null {
  const out: { folder: string; paths: string[]; renames: { at: string; name: string }[] }[] = [];
  for (const m of items) {
    const folder = parentPath(m.from);
    if (!folder || !exists(m.to) || exists(m.from)) return null;
    const landed = joinPath(folder, folderName(m.to));
    // Back under the placed name first, then renamed: that name must be free as well.
    if (!samePath(landed, m.from) && exists(landed)) return null;
    let group = out.find((g) => samePath(g.folder, folder));
    if (!group) out.push((group = { folder, paths: [], renames: [] }));
    group.paths.push(m.to);
    if (!samePath(landed, m.from)) group.renames.push({ at: landed, name: folderName(m.from) });
  }
  return out;
}

/**
 * The Trash items a delete sent: for each path, the newest item from that
 * place deleted within the delete's time (whole seconds, so a second of
 * slack on each side). Null when any of them is no longer in the Trash.
 */
export function trashedBy(
  items: readonly TrashItem[],
  e: { paths: string[]; after: number; before: number },
): string[] | null {
  const ids: string[] = [];
  for (const p of e.paths) {
    let best: TrashItem | null = null;
    for (const t of items) {
      if (!samePath(t.orig_path, p) || t.deleted === null) continue;
      if (t.deleted < Math.floor(e.after) - 1 || t.deleted > Math.ceil(e.before) + 1) continue;
      if (ids.includes(t.id)) continue;
      if (!best || (best.deleted ?? 0) < t.deleted) best = t;
    }
    if (!best) return null;
    ids.push(best.id);
  }
  return ids;
}
