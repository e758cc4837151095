// Where files handed to the page go: the clipboard's contents on paste, and
// files dropped on the window. Kept apart from the screen so that the choices
// (system clipboard or the page's own, which folder a drop lands in, which
// dropped items would only land where they already are) can be checked alone.

import type { ClipAnswer } from '../bridge/api';
import { parentPath, samePath } from '../lib/paths';
import type { InternalClipboard, PasteMode, PasteResult } from './fileops';

export type PasteSource = { kind: 'clip'; clip: InternalClipboard; from: 'system' | 'internal' } | { kind: 'nothing' };

/**
 * What a paste pastes. The system clipboard wins whenever it can be read, so
 * files copied in another file manager after our own copy are the ones pasted;
 * the page's own clipboard stands in only when the system one cannot be read
 * at all (no desktop session, a call that failed: answer null).
 */
export function pasteSource(answer: ClipAnswer | null, internal: InternalClipboard | null): PasteSource {
  if (answer && answer.err === undefined) {
    if (answer.paths.length === 0) return { kind: 'nothing' };
    return { kind: 'clip', clip: { mode: answer.mode, paths: answer.paths }, from: 'system' };
  }
  if (internal && internal.paths.length > 0) return { kind: 'clip', clip: internal, from: 'internal' };
  return { kind: 'nothing' };
}

/** How long the folder row under the pointer at a drop stays the drop's destination. */
export const DROP_TARGET_MS = 3000;

export interface DropTarget {
  /** The folder row the files were let go on. */
  folder: string;
  /** When, in milliseconds. */
  at: number;
}

export interface DropPlan {
  dest: string;
  mode: PasteMode;
  /** The dropped paths that need doing. */
  paths: string[];
  /** Dropped paths left alone: already in the destination, or the destination itself or a folder holding it. */
  skipped: number;
}

/** True when folder lies at or under root. */
function within(folder: string, root: string): boolean {
  for (let p: string | null = folder; p; p = parentPath(p)) if (samePath(p, root)) return true;
  return false;
}

/**
 * A drop lands in the folder row it was let go on when the program reports
 * it soon enough, else in the folder on screen. Files from outside are copied;
 * our own rows dragged back in are moved, as within Explorer's window. Items
 * that are already in the destination are skipped, so letting dragged rows go
 * in their own folder (or a folder on itself) changes nothing.
 */
export function planDrop(
  paths: readonly string[],
  inner: boolean,
  current: string,
  target: DropTarget | null,
  now: number,
): DropPlan | null {
  const fresh = target && now - target.at >= 0 && now - target.at <= DROP_TARGET_MS ? target.folder : '';
  const dest = fresh || current;
  if (!dest) return null;
  const keep: string[] = [];
  for (const p of paths) {
    const up = parentPath(p);
    const already = (up !== null && samePath(up, dest)) || within(dest, p);
    if (!already && !keep.some((k) => samePath(k, p))) keep.push(p);
  }
  return { dest, mode: inner ? 'move' : 'copy', paths: keep, skipped: paths.length - keep.length };
}

/** The status line after a drop, or the failures for a dialog. */
export function dropMessage(mode: PasteMode, r: PasteResult): { text: string; tone: 'ok' | 'error' } {
  const verb = mode === 'move' ? '移動' : 'コピー';
  if (r.errors.length === 0) return { text: `${r.done} 個の項目を${verb}しました`, tone: 'ok' };
  const head =
    r.done > 0
      ? `${r.done} 個の項目を${verb}しました。次の項目は${verb}できませんでした：`
      : `${verb}できませんでした：`;
  const shown = r.errors.slice(0, 8);
  const more = r.errors.length > shown.length ? `\n…ほか ${r.errors.length - shown.length} 件` : '';
  return { text: `${head}\n${shown.join('\n')}${more}`, tone: 'error' };
}
