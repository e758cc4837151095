// The decisions behind the list's file operations, kept apart from the
// screen so that they can be checked without one: which name a new folder
// gets, what part of a name the rename field selects, how a paste runs and
// when a delete turns into deleting for good.

import { NO_TRASH_ANSWER, type Clash, type ClashSide } from '../bridge/api';
import { formatDate, formatSize } from './listing';
import { folderName, isWindowsPath, joinPath, parentPath, samePath } from '../lib/paths';

export const NEW_FOLDER = '新しいフォルダ';

/** "新しいフォルダ", or with the first free number as Explorer counts: "(2)", "(3)", … */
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
  return names.length === 1
    ? `「${names[0]}」をごみ箱に移動しますか？`
    : `${names.length} 個の項目をごみ箱に移動しますか？`;
}

// ---- deleting ----------------------------------------------------------------

const what = (names: readonly string[]) => (names.length === 1 ? `「${names[0]}」` : `${names.length} 個の項目`);
const NO_UNDO = '削除すると元に戻せません。';

/** The question before deleting for good (Shift+Delete). */
export function permanentQuestion(names: readonly string[]): string {
  return `${what(names)}を完全に削除しますか？\n${NO_UNDO}`;
}

/** The question when the Trash cannot take the items where they are. */
export function noTrashQuestion(names: readonly string[]): string {
  return `この場所にはごみ箱がないため、${what(names)}をごみ箱に移動できません。\n代わりに完全に削除しますか？ ${NO_UNDO}`;
}

export function deletedMessage(names: readonly string[], permanently: boolean): string {
  return permanently ? `${what(names)}を完全に削除しました` : `${what(names)}をごみ箱に移動しました`;
}

export interface DeleteApi {
  delete(paths: string[], op?: string): Promise<string>;
  deletePermanently(paths: string[]): Promise<string>;
}

export type DeleteOutcome =
  /** Every item went: to the Trash, or for good. */
  | { kind: 'done'; permanently: boolean }
  /** The user chose to keep the items. */
  | { kind: 'kept' }
  | { kind: 'failed'; title: string; message: string };

async function deleteForGood(api: DeleteApi, paths: string[]): Promise<DeleteOutcome> {
  const answer = await api.deletePermanently(paths);
  return answer === ''
    ? { kind: 'done', permanently: true }
    : { kind: 'failed', title: '削除できませんでした', message: answer };
}

/**
 * Sends the items to the Trash. Where the place has none, and only then,
 * askForGood decides whether they are deleted for good instead (false keeps
 * them); any other failure is reported as it is.
 */
export async function runDelete(
  api: DeleteApi,
  paths: string[],
  askForGood: () => Promise<boolean>,
): Promise<DeleteOutcome> {
  const answer = await api.delete(paths);
  if (answer === '') return { kind: 'done', permanently: false };
  if (answer !== NO_TRASH_ANSWER) return { kind: 'failed', title: 'ごみ箱に移動できませんでした', message: answer };
  if (!(await askForGood())) return { kind: 'kept' };
  return deleteForGood(api, paths);
}

/** Deletes the items for good once ask has said yes; nothing is sent before. */
export async function runPermanentDelete(
  api: DeleteApi,
  paths: string[],
  ask: () => Promise<boolean>,
): Promise<DeleteOutcome> {
  if (!(await ask())) return { kind: 'kept' };
  return deleteForGood(api, paths);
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
  /** The user stopped it; the items not reached are neither done nor errors. */
  cancelled?: boolean;
  /** Where each placed item landed, in order, when the program says. */
  placed?: string[];
}

export interface PasteApi {
  pasteConflicts(paths: string[], dest: string, mode: PasteMode): Promise<string[]>;
  paste(paths: string[], dest: string, mode: PasteMode, same: SameName, op?: string): Promise<PasteResult>;
}

/** Runs a long call under an operation id, so its progress can be shown (state/progress.ts). */
export type Tracked = <T>(work: (op: string | undefined) => Promise<T>) => Promise<T>;
const untracked: Tracked = (work) => work(undefined);

export type PasteOutcome =
  | { kind: 'cancelled'; clipboard: InternalClipboard | null }
  | { kind: 'done'; result: PasteResult; clipboard: InternalClipboard | null; sources: string[]; same: SameName };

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
  tracked: Tracked = untracked,
): Promise<PasteOutcome> {
  const clashes = await api.pasteConflicts(clip.paths, dest, clip.mode);
  let same: SameName = 'rename';
  if (clashes.length > 0) {
    const choice = await ask(clashes);
    if (choice === null) return { kind: 'cancelled', clipboard: clip };
    same = choice;
  }
  const result = await tracked((op) =>
    op === undefined ? api.paste(clip.paths, dest, clip.mode, same) : api.paste(clip.paths, dest, clip.mode, same, op),
  );
  const sources = clip.mode === 'move' ? uniqueParents(clip.paths) : [];
  return { kind: 'done', result, clipboard: clip.mode === 'move' ? null : clip, sources, same };
}

function uniqueParents(paths: readonly string[]): string[] {
  const out: string[] = [];
  for (const p of paths) {
    const up = parentPath(p);
    if (up && !out.some((o) => samePath(o, up))) out.push(up);
  }
  return out;
}

/** What a stopped paste, copy or move says: how many items were already placed. */
export function cancelledMessage(verb: string, done: number): string {
  return done > 0 ? `${verb}を中止しました（${done} 個の項目は${verb}済みです）` : `${verb}を中止しました`;
}

/**
 * An overwrite sends each old item to the Trash before its replacement is
 * placed. When the work stopped or failed part way, an item may have gone to
 * the Trash with nothing in its place yet: the message says where it is.
 */
export function withOverwriteNote(
  m: { text: string; tone: 'ok' | 'error' },
  same: SameName,
  r: PasteResult,
): { text: string; tone: 'ok' | 'error' } {
  if (same !== 'overwrite' || (!r.cancelled && r.errors.length === 0)) return m;
  return m.tone === 'ok'
    ? { ...m, text: `${m.text}（置き換え前の項目はごみ箱にあります）` }
    : { ...m, text: `${m.text}\n\n置き換え前の項目はごみ箱にあります。ごみ箱から元に戻せます。` };
}

export function pasteMessage(r: PasteResult): { text: string; tone: 'ok' | 'error' } {
  if (r.cancelled && r.errors.length === 0) return { text: cancelledMessage('貼り付け', r.done), tone: 'ok' };
  if (r.errors.length === 0) return { text: `${r.done} 個の項目を貼り付けました`, tone: 'ok' };
  const head =
    r.done > 0
      ? `${r.done} 個の項目を貼り付けました。次の項目は貼り付けられませんでした：`
      : '貼り付けられませんでした：';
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

// ---- the overwrite question -------------------------------------------------

/** One row of the overwrite question: a name with both sides described. */
export interface ClashRow {
  name: string;
  src: string;
  dst: string;
  /** The side modified later, when both times are known and differ. */
  newer: 'src' | 'dst' | null;
}

function sideText(s: ClashSide | null): string {
  if (!s) return '（読み取れません）';
  const size = s.dir ? 'フォルダ' : s.size === null ? '' : formatSize(s.size);
  return [size, formatDate(s.mtime)].filter(Boolean).join('　');
}

/** Rows for the clashing `names`, in their order, from the program's details (missing ones say so). */
export function clashRows(names: readonly string[], details: readonly Clash[]): ClashRow[] {
  return names.map((name) => {
    const c = details.find((d) => d.name === name);
    const a = c?.src?.mtime ?? null;
    const b = c?.dst?.mtime ?? null;
    return {
      name,
      src: c ? sideText(c.src) : '',
      dst: c ? sideText(c.dst) : '',
      newer: a === null || b === null || Math.abs(a - b) < 1 ? null : a > b ? 'src' : 'dst',
    };
  });
}
