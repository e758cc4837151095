// The decisions behind the list's file operations, kept apart from the
// screen so that they can be checked without one: which name a new folder
// gets, what part of a name the rename field selects, and how a paste runs.

import { folderName, isWindowsPath, joinPath, parentPath, samePath } from '../lib/paths';

export const NEW_FOLDER = '新しいフォルダー';

/** "新しいフォルダー", or with the first free number as Explorer counts: "(2)", "(3)", … */
export function newFolderName(existing: Iterable<string>, windows: boolean, base = NEW_FOLDER): string {
  const fold = (s: string) => (windows ? s.toLowerCase() : s);
  const taken = new Set<string>();
  for (const n of existing) taken.add(fold(n));
  if (!taken.has(fold(base))) return base;
  for (let k = 2; ; k++) {
    const name = `${base} (${k})`;
    if (!taken.has(fold(name))) return name;
  }
}

/** The part of a name the rename field selects first: the stem, so typing keeps the extension. */
export function stemRange(name: string, dir: boolean): [number, number] {
  if (dir) return [0, name.length];
  const dot = name.lastIndexOf('.');
  return dot > 0 ? [0, dot] : [0, name.length];
}

/** Why a typed name cannot be used, before asking the program; null when it may be. */
export function nameProblem(name: string, windows: boolean): string | null {
  const t = name.trim();
  if (t === '') return '名前を入力してください。';
  if (t === '.' || t === '..') return 'この名前は使えません。';
  if (windows ? /[\\/:*?"<>|]/.test(t) : t.includes('/')) {
    return windows ? '名前に次の文字は使えません： \\ / : * ? " < > |' : '名前に「/」は使えません。';
  }
  return null;
}

export function deleteQuestion(names: readonly string[]): string {
  return names.length === 1 ? `「${names[0]}」をごみ箱に移動しますか？` : `${names.length} 個の項目をごみ箱に移動しますか？`;
}

// ---- copy, cut and paste -----------------------------------------------------

export type PasteMode = 'copy' | 'move';
export type SameName = 'rename' | 'overwrite';

export interface InternalClipboard {
  mode: PasteMode;
  paths: string[];
}

export interface PasteResult {
  done: number;
  errors: string[];
}

export interface PasteApi {
  pasteConflicts(paths: string[], dest: string, mode: PasteMode): Promise<string[]>;
  paste(paths: string[], dest: string, mode: PasteMode, same: SameName): Promise<PasteResult>;
}

export type PasteOutcome =
  | { kind: 'cancelled'; clipboard: InternalClipboard | null }
  | { kind: 'done'; result: PasteResult; clipboard: InternalClipboard | null; sources: string[] };

/**
 * Pastes the clipboard into dest. When names clash, ask decides (null =
 * cancel); otherwise nothing is asked. A cut is used up once pasted; a copy
 * stays for the next paste.
 */
export async function runPaste(
  api: PasteApi,
  clip: InternalClipboard,
  dest: string,
  ask: (clashes: string[]) => Promise<SameName | null>,
): Promise<PasteOutcome> {
  const clashes = await api.pasteConflicts(clip.paths, dest, clip.mode);
  let same: SameName = 'rename';
  if (clashes.length > 0) {
    const choice = await ask(clashes);
    if (choice === null) return { kind: 'cancelled', clipboard: clip };
    same = choice;
  }
  const result = await api.paste(clip.paths, dest, clip.mode, same);
  const sources = clip.mode === 'move' ? uniqueParents(clip.paths) : [];
  return { kind: 'done', result, clipboard: clip.mode === 'move' ? null : clip, sources };
}

function uniqueParents(paths: readonly string[]): string[] {
  const out: string[] = [];
  for (const p of paths) {
    const up = parentPath(p);
    if (up && !out.some((o) => samePath(o, up))) out.push(up);
  }
  return out;
}

export function pasteMessage(r: PasteResult): { text: string; tone: 'ok' | 'error' } {
  if (r.errors.length === 0) return { text: `${r.done} 個の項目を貼り付けました`, tone: 'ok' };
  const head = r.done > 0 ? `${r.done} 個の項目を貼り付けました。次の項目は貼り付けられませんでした：` : '貼り付けられませんでした：';
  const shown = r.errors.slice(0, 8);
  const more = r.errors.length > shown.length ? `\n…ほか ${r.errors.length - shown.length} 件` : '';
  return { text: `${head}\n${shown.join('\n')}${more}`, tone: 'error' };
}

/** The names a cut shows dimmed in the folder now on screen. */
export function cutNamesIn(clip: InternalClipboard | null, folder: string): Set<string> {
  const out = new Set<string>();
  if (!clip || clip.mode !== 'move' || !folder) return out;
  for (const p of clip.paths) {
    const up = parentPath(p);
    if (up && samePath(up, folder)) out.add(folderName(p));
  }
  return out;
}

export function pathsOf(folder: string, names: readonly string[]): string[] {
  return names.map((n) => joinPath(folder, n));
}

export function windowsStyle(folder: string): boolean {
  return isWindowsPath(folder);
}

// ---- folder size ------------------------------------------------------------

export interface FolderSize {
  size: number;
  files: number;
  dirs: number;
  cloud: number;
  errors: number;
  partial: boolean;
  sec: number;
}

export function toFolderSize(v: unknown): FolderSize | null {
  if (!v || typeof v !== 'object') return null;
  const r = v as Record<string, unknown>;
  const n = (x: unknown) => (typeof x === 'number' && Number.isFinite(x) && x >= 0 ? x : 0);
  if (typeof r.size !== 'number') return null;
  return {
    size: n(r.size),
    files: n(r.files),
    dirs: n(r.dirs),
    cloud: n(r.cloud),
    errors: n(r.errors),
    partial: r.partial === true,
    sec: n(r.sec),
  };
}
