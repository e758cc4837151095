// The program's methods with the shapes the page relies on. Answers are
// checked loosely: a field that is missing or of the wrong type falls back to
// a harmless default instead of breaking the whole page.

import { bool, num, rec, str, strList } from '../lib/read';
import type { Client } from './client';

export interface Place {
  name: string;
  path: string;
}

export interface Settings {
  start: string;
  second_window: boolean;
  favorites: Place[];
  drives: Place[];
  home: string;
  timeout: number;
  show_hidden: boolean;
  tools: string[];
  shellmenu: string[];
  lock_mode: unknown;
  lock_max: unknown;
  lock_ui: unknown;
  shellmenu_lock: boolean[];
  middle_front: boolean;
  lnk_folder: unknown;
  recent_max: number;
  auto_refresh_sec: number;
  preview: boolean;
  preview_width: number;
  bar_label: 'icon' | 'full';
  theme: string;
  bg: unknown;
  bar: unknown;
  title_color: unknown;
  version: string;
  ini: string;
  /** Why the settings file was not read cleanly; "" when it was. */
  ini_problem: string;
}

export interface FavoriteAnswer {
  ok: boolean;
  error: string;
  favorites: Place[];
}

export interface DirItem {
  name: string;
  dir: boolean;
  /** null when the program could not tell (a folder, or an entry it could not read). */
  size: number | null;
  /** Seconds since the epoch, with a fraction; null when unknown. */
  mtime: number | null;
  cloud: boolean;
  pinned: boolean;
  hidden: boolean;
  /** A symbolic link: dir, size and mtime are then its target's; absent for other entries. */
  link?: boolean;
}

export function toPlaces(v: unknown): Place[] {
  if (!Array.isArray(v)) return [];
  const out: Place[] = [];
  for (const e of v) {
    if (e && typeof e === 'object') {
      const r = e as Record<string, unknown>;
      const path = str(r.path);
      if (path) out.push({ name: str(r.name) || path, path });
    }
  }
  return out;
}

export function normalizeSettings(raw: unknown): Settings {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    start: str(r.start),
    second_window: bool(r.second_window),
    favorites: toPlaces(r.favorites),
    drives: toPlaces(r.drives),
    home: str(r.home),
    timeout: num(r.timeout, 10),
    show_hidden: bool(r.show_hidden),
    tools: strList(r.tools),
    shellmenu: strList(r.shellmenu),
    lock_mode: r.lock_mode,
    lock_max: r.lock_max,
    lock_ui: r.lock_ui,
    shellmenu_lock: Array.isArray(r.shellmenu_lock) ? r.shellmenu_lock.map((x) => x === true) : [],
    middle_front: bool(r.middle_front),
    lnk_folder: r.lnk_folder,
    recent_max: num(r.recent_max, 20),
    auto_refresh_sec: Math.max(0, num(r.auto_refresh_sec)),
    preview: bool(r.preview),
    preview_width: num(r.preview_width, 320),
    bar_label: r.bar_label === 'full' ? 'full' : 'icon',
    theme: str(r.theme, 'white') || 'white',
    bg: r.bg,
    bar: r.bar,
    title_color: r.title_color,
    version: str(r.version),
    ini: str(r.ini),
    ini_problem: str(r.ini_problem),
  };
}

export interface Api {
  getSettings(): Promise<Settings>;
  jslog(msg: string): Promise<unknown>;
  addFavorite(name: string, path: string): Promise<unknown>;
  renameFavorite(idx: number, path: string, name: string): Promise<unknown>;
  removeFavorite(idx: number, path: string): Promise<unknown>;
  recentList(): Promise<string[]>;
  recentAdd(path: string): Promise<unknown>;
  recentRemove(path: string): Promise<string[]>;
  recentClear(): Promise<string[]>;
  /** showHidden null lets the program use its own setting. */
  listDir(path: string, showHidden: boolean | null): Promise<unknown>;
  getFolderSize(path: string): Promise<unknown>;
  makeFolder(folder: string, name: string): Promise<string>;
  rename(path: string, newName: string): Promise<string>;
  /**
   * Sends the items to the Trash: "" when all went, else the message. When
   * the place has no Trash (a tmpfs, some network mounts) and nothing went,
   * the answer is exactly NO_TRASH_ANSWER; a delete that went part-way names
   * on further lines what went and what stayed.
   */
  delete(paths: string[], op?: string): Promise<string>;
  /**
   * Deletes the items for good (links as links, folders with everything in
   * them): "" or the message, shaped like delete's. Only after the user has
   * confirmed it.
   */
  deletePermanently(paths: string[]): Promise<string>;
  pasteConflicts(paths: string[], dest: string, mode: 'copy' | 'move'): Promise<string[]>;
  /** `op` names the operation for opProgress and opCancel. */
  paste(
    paths: string[],
    dest: string,
    mode: 'copy' | 'move',
    same: 'rename' | 'overwrite',
    op?: string,
  ): Promise<{ done: number; errors: string[]; cancelled: boolean; placed?: string[] }>;
  // Starting other programs: each answers "" or a message for the user.
  openItem(path: string): Promise<string>;
  openInEditor(paths: string[]): Promise<string>;
  openPilmo(folder: string): Promise<string>;
  runTool(index: number, paths: string[], folder: string): Promise<string>;
  revealTerminal(folder: string): Promise<string>;
  openIni(): Promise<string>;
  // The address bar (of our own): what a typed path names before going there.
  pathKind(path: string): Promise<PathKind>;
  // The system clipboard and dragging files out of the window.
  clipSet(paths: string[], mode: 'copy' | 'move'): Promise<string>;
  clipGet(): Promise<ClipAnswer>;
  clipClear(): Promise<string>;
  dragOut(paths: string[]): Promise<string>;
  // Content search. The answers are records the search state reads and
  // checks itself (state/search.ts); `grep` runs the whole search in one
  // call while grepProgress and grepCancel arrive on other calls.
  grepInfo(): Promise<unknown>;
  grepEstimate(folder: string, opts: GrepOptions): Promise<unknown>;
  grep(folder: string, pattern: string, opts: GrepOptions): Promise<unknown>;
  grepProgress(): Promise<unknown>;
  grepCancel(): Promise<unknown>;
  /** "" when it opened, else the message. `hit` goes back as it came. */
  grepOpen(hit: unknown, how: 'auto' | 'editor' | 'default' | 'ocrtext'): Promise<string>;
  // ---- Progress and cancel of long file work, and the overwrite dialog's details.
  /** The counters of the paste or delete running as `id` (state/progress.ts reads them). */
  opProgress(id: string): Promise<unknown>;
  opCancel(id: string): Promise<unknown>;
  pasteClashes(paths: string[], dest: string): Promise<Clash[]>;
  // ---- The sidebar's places and the Trash ----
  places(): Promise<PlacesAnswer>;
  trashList(): Promise<TrashList>;
  /** same '' restores nothing when a name is taken and answers the clashes. */
  trashRestore(ids: string[], same: '' | 'rename' | 'overwrite'): Promise<RestoreAnswer>;
  /** "" when emptied, else the message. */
  trashEmpty(): Promise<string>;
  /** The FAQ tab's page: its HTML, or why it cannot be shown. */
  faqUi(): Promise<FaqUi>;
  // ---- The help screen's about box and feedback form. The answers are
  // records the help screen reads and checks itself (ui/help/records.ts).
  about(): Promise<unknown>;
  reveal(path: string): Promise<unknown>;
  copyText(text: string): Promise<unknown>;
  fbInfo(): Promise<unknown>;
  fbSend(payload: unknown): Promise<unknown>;
  fbPickImages(): Promise<unknown>;
  fbRevealConfig(): Promise<unknown>;
  fbCapture(mode: 'window' | 'screen'): Promise<unknown>;
  /** Type icons by extension ("/" a folder); size 64 for dense screens, else 32. */
  extIcons(exts: string[], size?: number): Promise<Record<string, string>>;
  /** Each item's own icon, and for shortcuts their target and whether it is a folder. */
  lnkIcons(folder: string, names: string[], size?: number): Promise<Record<string, ItemIcon>>;
  // ---- The colour settings: "#rrggbb", or "" when nothing was chosen.
  /** A colour taken from anywhere on the screen. */
  pickColor(): Promise<string>;
  /** The colour dialog; `initial` "#rrggbb" is preselected, other text is not. */
  askColor(initial?: string, title?: string): Promise<string>;
  /** Stores a scheme: "" when stored, else the message. `record` false keeps the history's order. */
  setTheme(theme: string, bg: string, bar: string, record: boolean, titleColor: string): Promise<string>;
  themeHistory(): Promise<unknown>;
  /** The window's title bar takes "#rrggbb", or the system's colours for "". */
  paintTitle(color: string): Promise<unknown>;
  // ---- The image preview, the list export and shortcuts to folders.
  // The image answer is a record the page reads itself (state/preview.ts).
  readImage(path: string): Promise<unknown>;
  /** "" when stored, else the message. */
  setPreview(on: boolean, width: number): Promise<string>;
  setBarLabel(mode: 'icon' | 'full'): Promise<string>;
  exportXlsx(folder: string, rows: unknown[]): Promise<ExportAnswer>;
  /** The folder a shortcut leads to, or "" when it leads to no folder. */
  lnkFolder(path: string): Promise<string>;
  // ---- Context-menu commands and lock-state checks.
  /** The whole context menu of the paths, flat in walk order. */
  shellItems(paths: string[]): Promise<ShellItems>;
  /** Runs the configured [shellmenu] entry at `index` for the paths. */
  shellInvoke(index: number, paths: string[]): Promise<ShellResult>;
  /** Runs an entry listed by shellItems; `label` names it in the answer, "" lets the program name it. */
  shellRun(paths: string[], item: string, label?: string): Promise<ShellResult>;
  /** Whether the page offers lock-state checks at all; the first answer may take seconds. */
  lockAvailable(): Promise<boolean>;
  /** "" when stored, else the message. */
  setLockMode(mode: LockMode): Promise<string>;
  /** An exclusive job cancels every other job first. */
  lockStart(jobId: string, paths: string[], exclusive?: boolean): Promise<string>;
  lockPoll(jobId: string, since?: number): Promise<LockPoll>;
  /** Without an id every job stops. */
  lockCancel(jobId?: string): Promise<unknown>;
}

// ---- Context-menu commands and lock-state checks ----

/** P opens a submenu, E runs, D is grey. `path` is the menu texts joined by " > ". */
export interface ShellItem {
  kind: 'P' | 'E' | 'D';
  path: string;
}

export interface ShellItems {
  ok: boolean;
  msg: string;
  items: ShellItem[];
}

export interface ShellResult {
  ok: boolean;
  msg: string;
  /** The entry was there but could not be pressed (or, for the release entry, was not there). */
  disabled: boolean;
}

export type LockState = 'ENABLED' | 'DISABLED' | 'NOTFOUND' | 'ERROR';
export type LockMode = 'auto' | 'manual' | 'off';

export interface LockPoll {
  done: boolean;
  results: [string, LockState][];
  /** What to send as `since` next time. */
  next: number;
  error: string;
  /** The program holds no such job (cancelled, or collected before). */
  gone: boolean;
}

const SHELL_KINDS = new Set(['P', 'E', 'D']);
const LOCK_STATES = new Set(['ENABLED', 'DISABLED', 'NOTFOUND', 'ERROR']);

export function toShellItems(v: unknown): ShellItems {
  const r = rec(v);
  const items: ShellItem[] = [];
  if (Array.isArray(r.items))
    for (const e of r.items) {
      const x = rec(e);
      const kind = str(x.kind);
      const path = str(x.path);
      if (SHELL_KINDS.has(kind) && path) items.push({ kind: kind as ShellItem['kind'], path });
    }
  const ok = r.ok === true && items.length > 0;
  return { ok, msg: ok ? '' : str(r.msg) || '右クリックメニューの答えを読み取れませんでした', items: ok ? items : [] };
}

export function toShellResult(v: unknown): ShellResult {
  const r = rec(v);
  const ok = r.ok === true;
  return { ok, msg: str(r.msg) || (ok ? '' : '実行の結果を読み取れませんでした'), disabled: r.disabled === true };
}

export function toLockPoll(v: unknown, since: number): LockPoll {
  const r = rec(v);
  const results: [string, LockState][] = [];
  if (Array.isArray(r.results))
    for (const e of r.results) {
      // A pair whose state is not one of the four still counts for `next`, as a failed check.
      if (Array.isArray(e) && typeof e[0] === 'string')
        results.push([e[0], LOCK_STATES.has(e[1]) ? (e[1] as LockState) : 'ERROR']);
    }
  const next = num(r.next, since + results.length);
  // An answer that does not say it goes on ends the polling rather than asking forever.
  return {
    done: r.done !== false,
    results,
    next: next >= since ? next : since + results.length,
    error: str(r.error),
    gone: r.gone === true,
  };
}

/** The stored mode; a value the page does not know starts nothing by itself. */
export function lockModeOf(v: unknown): LockMode {
  const t = typeof v === 'string' ? v.trim().toLowerCase() : '';
  return t === 'auto' || t === 'off' ? t : 'manual';
}

/** An icon answer is a PNG data URL, or "" when none could be made. */
export interface ItemIcon {
  /** The shortcut's target; "" for other items and unreadable shortcuts. */
  t: string;
  /** The target is an existing folder. */
  d: boolean;
  img: string;
}

export function toExtIcons(v: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, x] of Object.entries(rec(v))) out[k] = str(x);
  return out;
}

export function toItemIcons(v: unknown): Record<string, ItemIcon> {
  const out: Record<string, ItemIcon> = {};
  for (const [k, x] of Object.entries(rec(v))) {
    const r = rec(x);
    out[k] = { t: str(r.t), d: bool(r.d), img: str(r.img) };
  }
  return out;
}

/** export_xlsx's answer: cancel when the user closed the save dialog. */
export interface ExportAnswer {
  ok: boolean;
  msg: string;
  path: string;
  cancel: boolean;
}

export function toExportAnswer(v: unknown): ExportAnswer {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const ok = r.ok === true;
  return {
    ok,
    msg: str(r.msg) || (ok || r.cancel === true ? '' : '書き出しの結果を読み取れませんでした'),
    path: str(r.path),
    cancel: r.cancel === true,
  };
}

/** What opening a shortcut to a folder does: open it here, leave it to the desktop, or ask each time. */
export type LnkFolderMode = 'app' | 'explorer' | 'ask';

export function lnkFolderMode(v: unknown): LnkFolderMode {
  const t = typeof v === 'string' ? v.trim().toLowerCase() : '';
  return t === 'app' || t === 'explorer' ? t : 'ask';
}

/** One side of a name clash; null when it cannot be read. */
export interface ClashSide {
  dir: boolean;
  size: number | null;
  mtime: number | null;
}

export interface Clash {
  name: string;
  src: ClashSide | null;
  dst: ClashSide | null;
}

function toClashSide(v: unknown): ClashSide | null {
  if (!v || typeof v !== 'object') return null;
  const r = v as Record<string, unknown>;
  const n = (x: unknown) => (typeof x === 'number' && Number.isFinite(x) ? x : null);
  return { dir: bool(r.dir), size: n(r.size), mtime: n(r.mtime) };
}

export function toClashes(v: unknown): Clash[] {
  if (!Array.isArray(v)) return [];
  const out: Clash[] = [];
  for (const e of v) {
    if (!e || typeof e !== 'object') continue;
    const r = e as Record<string, unknown>;
    if (typeof r.name === 'string') out.push({ name: r.name, src: toClashSide(r.src), dst: toClashSide(r.dst) });
  }
  return out;
}

export interface GrepOptions {
  case: boolean;
  regex: boolean;
  recursive: boolean;
  hidden: boolean;
  names: boolean;
  images: boolean;
}

export interface ClipAnswer {
  paths: string[];
  mode: 'copy' | 'move';
  /** Present when the clipboard could not be read at all. */
  err?: string;
}

export function toClipAnswer(v: unknown): ClipAnswer {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const out: ClipAnswer = { paths: strList(r.paths), mode: r.mode === 'move' ? 'move' : 'copy' };
  if (typeof r.err === 'string') out.err = r.err;
  else if (!Array.isArray(r.paths)) out.err = 'クリップボードの答えを読み取れません';
  return out;
}

/**
 * delete's whole answer when the place has no Trash and nothing was sent. The
 * answer stays a plain message; the page tells this case by the exact text,
 * which the program keeps as its own constant of the same words.
 */
export const NO_TRASH_ANSWER = 'ごみ箱へ送れませんでした（この場所にはごみ箱がありません）';

// --- The address bar (of our own) ---

/** What a typed path names; 'unknown' when the file system did not say in time. */
export interface PathKind {
  path: string;
  kind: 'folder' | 'file' | 'missing' | 'unknown';
}

export function toPathKind(v: unknown): PathKind {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const kind = r.kind === 'folder' || r.kind === 'file' || r.kind === 'missing' ? r.kind : 'unknown';
  return { path: str(r.path), kind };
}

/** open_item's answer when the desktop has no application for the file's type. */
export const NO_APPLICATION_ANSWER = '開けませんでした（この種類のファイルを開くアプリがありません）';

// --- end of the address bar ---

/** "" means done; anything else is the program's message for the user. */
const message = (v: unknown): string =>
  v === '' || v === null || v === undefined ? '' : typeof v === 'string' ? v : String(v);

export function toPasteResult(v: unknown): { done: number; errors: string[]; cancelled: boolean; placed?: string[] } {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const out: { done: number; errors: string[]; cancelled: boolean; placed?: string[] } = {
    done: num(r.done),
    errors: strList(r.errors),
    cancelled: r.cancelled === true,
  };
  // Where each placed item landed, for taking the paste back.
  if (Array.isArray(r.placed)) out.placed = strList(r.placed);
  return out;
}

// ---- The sidebar's places and the Trash ----

export interface UserPlace extends Place {
  kind: string;
}

export interface DrivePlace extends Place {
  /** Bytes; null when the drive does not tell. */
  total: number | null;
  free: number | null;
}

export interface PlacesAnswer {
  folders: UserPlace[];
  drives: DrivePlace[];
}

export interface TrashItem {
  id: string;
  name: string;
  orig_path: string;
  /** Seconds since the epoch; null when the Trash does not say. */
  deleted: number | null;
  dir: boolean;
  size: number | null;
}

export interface TrashList {
  items: TrashItem[];
  error: string;
}

export interface RestoreAnswer {
  done: number;
  errors: string[];
  placed: string[];
  clashes: string[];
}

const numOrNull = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const records = (v: unknown): Record<string, unknown>[] =>
  Array.isArray(v) ? v.filter((e): e is Record<string, unknown> => !!e && typeof e === 'object') : [];

export function toPlacesAnswer(v: unknown): PlacesAnswer {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  return {
    folders: records(r.folders)
      .filter((e) => str(e.path))
      .map((e) => ({ kind: str(e.kind), name: str(e.name) || str(e.path), path: str(e.path) })),
    drives: records(r.drives)
      .filter((e) => str(e.path))
      .map((e) => ({
        name: str(e.name) || str(e.path),
        path: str(e.path),
        total: numOrNull(e.total),
        free: numOrNull(e.free),
      })),
  };
}

export function toTrashList(v: unknown): TrashList {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  const items = records(r.items)
    .filter((e) => str(e.id))
    .map((e) => ({
      id: str(e.id),
      name: str(e.name) || str(e.id),
      orig_path: str(e.orig_path),
      deleted: numOrNull(e.deleted),
      dir: bool(e.dir),
      size: numOrNull(e.size),
    }));
  return { items, error: Array.isArray(r.items) ? str(r.error) : str(r.error) || 'ごみ箱の答えを読み取れません' };
}

export function toRestoreAnswer(v: unknown): RestoreAnswer {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  return { done: num(r.done), errors: strList(r.errors), placed: strList(r.placed), clashes: strList(r.clashes) };
}

export type FaqUi = { ok: true; html: string } | { ok: false; message: string };

export function toFaqUi(v: unknown): FaqUi {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  if (r.ok === true && typeof r.html === 'string') return { ok: true, html: r.html };
  return { ok: false, message: str(r.message) || 'FAQ の画面を読み込めません' };
}

export function createApi(client: Client): Api {
  return {
    getSettings: async () => normalizeSettings(await client.call('get_settings')),
    jslog: (msg) => client.call('jslog', msg),
    addFavorite: (name, path) => client.call('add_favorite', name, path),
    renameFavorite: (idx, path, name) => client.call('rename_favorite', idx, path, name),
    removeFavorite: (idx, path) => client.call('remove_favorite', idx, path),
    recentList: async () => strList(await client.call('recent_list')),
    recentAdd: (path) => client.call('recent_add', path),
    recentRemove: async (path) => strList(await client.call('recent_remove', path)),
    recentClear: async () => strList(await client.call('recent_clear')),
    listDir: (path, showHidden) => client.call('list_dir', path, showHidden),
    getFolderSize: (path) => client.call('get_folder_size', path),
    makeFolder: async (folder, name) => message(await client.call('make_folder', folder, name)),
    rename: async (path, newName) => message(await client.call('rename', path, newName)),
    delete: async (paths, op) =>
      message(await (op === undefined ? client.call('delete', paths) : client.call('delete', paths, op))),
    deletePermanently: async (paths) => message(await client.call('delete_permanently', paths)),
    pasteConflicts: async (paths, dest, mode) => strList(await client.call('paste_conflicts', paths, dest, mode)),
    paste: async (paths, dest, mode, same, op) =>
      toPasteResult(
        await (op === undefined
          ? client.call('paste', paths, dest, mode, same)
          : client.call('paste', paths, dest, mode, same, op)),
      ),
    openItem: async (path) => message(await client.call('open_item', path)),
    openInEditor: async (paths) => message(await client.call('open_in_editor', paths)),
    openPilmo: async (folder) => message(await client.call('open_pilmo', folder)),
    runTool: async (index, paths, folder) => message(await client.call('run_tool', index, paths, folder)),
    revealTerminal: async (folder) => message(await client.call('reveal_terminal', folder)),
    openIni: async () => message(await client.call('open_ini')),
    pathKind: async (path) => toPathKind(await client.call('path_kind', path)),
    clipSet: async (paths, mode) => message(await client.call('clip_set', paths, mode)),
    clipGet: async () => toClipAnswer(await client.call('clip_get')),
    clipClear: async () => message(await client.call('clip_clear')),
    dragOut: async (paths) => message(await client.call('drag_out', paths)),
    grepInfo: () => client.call('grep_info'),
    grepEstimate: (folder, opts) => client.call('grep_estimate', folder, opts),
    grep: (folder, pattern, opts) => client.call('grep', folder, pattern, opts),
    grepProgress: () => client.call('grep_progress'),
    grepCancel: () => client.call('grep_cancel'),
    grepOpen: async (hit, how) => message(await client.call('grep_open', hit, how)),
    // Progress and cancel of long file work, and the overwrite dialog's details.
    opProgress: (id) => client.call('op_progress', id),
    opCancel: (id) => client.call('op_cancel', id),
    pasteClashes: async (paths, dest) => toClashes(await client.call('paste_clashes', paths, dest)),
    // The sidebar's places and the Trash.
    places: async () => toPlacesAnswer(await client.call('places')),
    trashList: async () => toTrashList(await client.call('trash_list')),
    trashRestore: async (ids, same) => toRestoreAnswer(await client.call('trash_restore', ids, same)),
    trashEmpty: async () => message(await client.call('trash_empty')),
    // The help screen's FAQ tab.
    faqUi: async () => toFaqUi(await client.call('faq_ui')),
    // The about box and the feedback form.
    about: () => client.call('about'),
    reveal: (path) => client.call('reveal', path),
    copyText: (text) => client.call('copy_text', text),
    fbInfo: () => client.call('fb_info'),
    fbSend: (payload) => client.call('fb_send', payload),
    fbPickImages: () => client.call('fb_pick_images'),
    fbRevealConfig: () => client.call('fb_reveal_config'),
    fbCapture: (mode) => client.call('fb_capture', mode),
    extIcons: async (exts, size = 32) => toExtIcons(await client.call('ext_icons', exts, size)),
    lnkIcons: async (folder, names, size = 32) => toItemIcons(await client.call('lnk_icons', folder, names, size)),
    // The colour settings.
    pickColor: async () => str(await client.call('pick_color')),
    askColor: async (initial, title) =>
      str(
        await (title === undefined
          ? client.call('ask_color', initial ?? '')
          : client.call('ask_color', initial ?? '', title)),
      ),
    // The image preview, the list export and shortcuts to folders.
    readImage: (path) => client.call('read_image', path),
    setPreview: async (on, width) => message(await client.call('set_preview', on, width)),
    setBarLabel: async (mode) => message(await client.call('set_bar_label', mode)),
    exportXlsx: async (folder, rows) => toExportAnswer(await client.call('export_xlsx', folder, rows)),
    lnkFolder: async (path) => str(await client.call('lnk_folder', path)),
    // Context-menu commands and lock-state checks.
    shellItems: async (paths) => toShellItems(await client.call('shell_items', paths)),
    shellInvoke: async (index, paths) => toShellResult(await client.call('shell_invoke', index, paths)),
    shellRun: async (paths, item, label = '') => toShellResult(await client.call('shell_run', paths, item, label)),
    lockAvailable: async () => (await client.call('lock_available')) === true,
    setLockMode: async (mode) => message(await client.call('set_lock_mode', mode)),
    lockStart: async (jobId, paths, exclusive = true) =>
      message(await client.call('lock_start', jobId, paths, exclusive)),
    lockPoll: async (jobId, since = 0) => toLockPoll(await client.call('lock_poll', jobId, since), since),
    lockCancel: (jobId) => (jobId === undefined ? client.call('lock_cancel') : client.call('lock_cancel', jobId)),
    // Colours.
    setTheme: async (theme, bg, bar, record, titleColor) =>
      message(await client.call('set_theme', theme, bg, bar, record, titleColor)),
    themeHistory: () => client.call('theme_history'),
    paintTitle: (color) => client.call('paint_title', color),
  };
}
