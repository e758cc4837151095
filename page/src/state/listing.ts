// What the list area shows for a folder, derived from the answer of list_dir.
// A folder on a sleeping network share may not answer in time; that is an
// everyday event here, not an error, so it gets its own calm state with a retry.

import type { DirItem } from '../bridge/api';
import { errorText, isMissingMethod } from '../bridge/client';
import { orderByKeys } from '../lib/keyOrder';

export type Listing =
  | { kind: 'loading'; path: string }
  | { kind: 'ok'; path: string; parent: string | null; items: DirItem[]; ms: number }
  /** The folder did not answer in time; still = an earlier read of it has not come back either. */
  | { kind: 'no-answer'; path: string; message: string; still?: boolean }
  | { kind: 'unavailable'; path: string }
  | { kind: 'error'; path: string; message: string };

/** What a tab shows, with the path that was asked for; the answer may spell it differently. */
export interface TabListing {
  req: string;
  listing: Listing;
}

const numOrNull = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : null);

function toItem(v: unknown): DirItem | null {
  if (!v || typeof v !== 'object') return null;
  const r = v as Record<string, unknown>;
  if (typeof r.name !== 'string' || r.name === '') return null;
  return {
    name: r.name,
    dir: r.dir === true,
    size: numOrNull(r.size),
    mtime: numOrNull(r.mtime),
    cloud: r.cloud === true,
    pinned: r.pinned === true,
    hidden: r.hidden === true,
    ...(r.link === true ? { link: true } : {}),
  };
}

export function listingFromAnswer(path: string, answer: unknown): Listing {
  if (!answer || typeof answer !== 'object') {
    return { kind: 'error', path, message: 'フォルダの内容を読み取れませんでした。' };
  }
  const r = answer as Record<string, unknown>;
  const text = (v: unknown) => (typeof v === 'string' && v !== '' ? v : '');
  const at = text(r.path) || path;
  if (r.timeout === true || r.still === true) {
    const still = r.still === true;
    const fallback = still ? '前回の読み込みがまだ返ってきていません。' : 'フォルダが時間内に応答しませんでした。';
    return {
      kind: 'no-answer',
      path: at,
      message: text(r.error) || text(r.msg) || fallback,
      ...(still ? { still } : {}),
    };
  }
  if (text(r.error) || r.ok === false || !Array.isArray(r.items)) {
    return {
      kind: 'error',
      path: at,
      message: text(r.error) || text(r.msg) || 'フォルダの内容を読み取れませんでした。',
    };
  }
  const items = (r.items as unknown[]).map(toItem).filter((x): x is DirItem => x !== null);
  return {
    kind: 'ok',
    path: at,
    parent: typeof r.parent === 'string' && r.parent !== '' ? r.parent : null,
    items,
    ms: typeof r.ms === 'number' ? r.ms : 0,
  };
}

export function listingFromError(path: string, e: unknown): Listing {
  if (isMissingMethod(e)) return { kind: 'unavailable', path };
  return { kind: 'error', path, message: errorText(e) };
}

export type SortKey = 'name' | 'mtime' | 'type' | 'size';
export interface SortOrder {
  key: SortKey;
  desc: boolean;
}

const collator = new Intl.Collator('ja', { numeric: true, sensitivity: 'base' });

export function compareNames(a: string, b: string): number {
  return collator.compare(a, b) || (a < b ? -1 : a > b ? 1 : 0);
}

// A cheap stand-in for the collator's order: lower case, and every run of
// digits padded to one width so that numbers sort as numbers.
const DIGIT_RUN = /\d+/g;
const ZEROS = '0'.repeat(20);
const padRun = (run: string): string => (run.length >= ZEROS.length ? run : ZEROS.slice(run.length) + run);
const roughKey = (name: string): string => name.toLowerCase().replace(DIGIT_RUN, padRun);

/**
 * Positions of names in Japanese order, as compareNames orders them. A
 * comparison through the collator is slow (microseconds in a browser), and
 * sorting a large folder makes n·log n of them. The names are first put in a
 * cheap order that agrees with the collator for the usual large folder
 * (numbered names that share a prefix, whatever their case); the sort through
 * the collator then finds that order in runs and makes about one comparison
 * per name. Whatever the first order, the result is the collator's:
 * compareNames orders distinct names totally.
 */
export function orderNames(names: readonly string[]): number[] {
  const at = Array.from(orderByKeys(names.map(roughKey)));
  // Neighbours are checked first, most of them without the collator; only
  // when two are out of its order does the sort through it run. A plain
  // array: its sort finds runs (TimSort), a typed array's sort compares
  // n·log n times even when the input is already in order.
  for (let k = 1; k < at.length; k++) {
    const a = names[at[k - 1]];
    const b = names[at[k]];
    if (!numberedInOrder(a, b) && compareNames(a, b) > 0) return at.sort((i, j) => compareNames(names[i], names[j]));
  }
  return at;
}

const isDigit = (c: number): boolean => c >= 48 && c <= 57;
/**
 * Whether a comes before b for certain without asking the collator: the two
 * are the same but for one run of ASCII digits of the same length, smaller
 * in a (log-0001.txt, log-0002.txt). The collator counts such a run as a
 * number, and numbers of one length order as their digits do; digits of
 * other scripts next to the run, which it may count into the number, are the
 * same on both sides and keep that order. False leaves the question to the
 * collator.
 */
function numberedInOrder(a: string, b: string): boolean {
  const n = a.length;
  if (b.length !== n) return false;
  let i = 0;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  if (i === n || !isDigit(a.charCodeAt(i)) || !isDigit(b.charCodeAt(i)) || a.charCodeAt(i) > b.charCodeAt(i))
    return false;
  let end = i + 1;
  for (; end < n && isDigit(a.charCodeAt(end)); end++) if (!isDigit(b.charCodeAt(end))) return false;
  for (let j = end; j < n; j++) if (a.charCodeAt(j) !== b.charCodeAt(j)) return false;
  return true;
}

export function sortNames(names: readonly string[]): string[] {
  return Array.from(orderNames(names), (i) => names[i]);
}

/**
 * Ranks of names in Japanese order, numbers counted as numbers. Comparing
 * through the collator is the slow part of sorting a large folder, so the
 * order of the last folder is kept: a refresh or another column then sorts by
 * plain integers unless new names appeared. The look-up table of the kept
 * order costs a hash of every name, so it is built only once it is used.
 */
export class NameRanks {
  private sorted: string[] = [];
  private known: Map<string, number> | null = null;

  /** Each item's rank, in the order of items; ranks run below `size`. */
  of(items: readonly DirItem[]): Int32Array {
    const rank = new Int32Array(items.length);
    if (items.length > 0 && items.length <= this.sorted.length) {
      this.known ??= new Map(this.sorted.map((n, r) => [n, r]));
      let i = 0;
      for (; i < items.length; i++) {
        const r = this.known.get(items[i].name);
        if (r === undefined) break;
        rank[i] = r;
      }
      if (i === items.length) return rank;
    }
    const order = orderNames(items.map((it) => it.name));
    const sorted = new Array<string>(order.length);
    for (let r = 0; r < order.length; r++) {
      rank[order[r]] = r;
      sorted[r] = items[order[r]].name;
    }
    this.sorted = sorted;
    this.known = null;
    return rank;
  }

  get size(): number {
    return this.sorted.length;
  }
}

const sharedRanks = new NameRanks();

/** Folders always stay above files, whichever column sorts, as in Explorer. */
export function sortItems(items: readonly DirItem[], order: SortOrder, ranks: NameRanks = sharedRanks): DirItem[] {
  const sign = order.desc ? -1 : 1;
  const rank = ranks.of(items);
  if (order.key === 'name') {
    const placed = byRank(items, rank, ranks.size, order.desc);
    if (placed) return placed;
  }

  const types = order.key === 'type' ? new Map<string, number>() : null;
  let typeRank: Int32Array | null = null;
  if (types) {
    const names = [...new Set(items.map((i) => typeName(i)))].sort(compareNames);
    names.forEach((n, i) => types.set(n, i));
    typeRank = new Int32Array(items.length);
    for (let i = 0; i < items.length; i++) typeRank[i] = types.get(typeName(items[i]))!;
  }
  const byKey = (a: DirItem, b: DirItem, i: number, j: number): number => {
    switch (order.key) {
      case 'mtime':
        return (a.mtime ?? -1) - (b.mtime ?? -1);
      case 'size':
        return a.dir && b.dir ? 0 : (a.size ?? -1) - (b.size ?? -1);
      case 'type':
        return typeRank![i] - typeRank![j];
      default:
        return 0;
    }
  };
  const at = Array.from({ length: items.length }, (_, i) => i);
  at.sort((i, j) => {
    const a = items[i];
    const b = items[j];
    if (a.dir !== b.dir) return a.dir ? -1 : 1;
    return sign * (byKey(a, b, i, j) || rank[i] - rank[j]);
  });
  return at.map((i) => items[i]);
}

// By name alone the ranks place every item directly: folders first, then
// files, each in rank order (reversed when descending). Null when two items
// share a name, which only the comparing sort keeps both of.
function byRank(items: readonly DirItem[], rank: Int32Array, size: number, desc: boolean): DirItem[] | null {
  const slots: (DirItem | undefined)[] = new Array(size);
  for (let i = 0; i < items.length; i++) {
    if (slots[rank[i]]) return null;
    slots[rank[i]] = items[i];
  }
  const dirs: DirItem[] = [];
  const files: DirItem[] = [];
  for (let r = 0; r < size; r++) {
    const it = slots[desc ? size - 1 - r : r];
    if (it) (it.dir ? dirs : files).push(it);
  }
  for (const f of files) dirs.push(f);
  return dirs;
}

export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  if (dot <= 0 || dot === name.length - 1) return '';
  return name.slice(dot + 1).toLowerCase();
}

const TYPE_NAMES: Record<string, string> = {
  txt: 'テキスト ドキュメント',
  log: 'テキスト ドキュメント',
  csv: 'CSV ファイル',
  pdf: 'PDF ドキュメント',
  doc: 'Microsoft Word 97-2003 文書',
  docx: 'Microsoft Word 文書',
  xls: 'Microsoft Excel 97-2003 ワークシート',
  xlsx: 'Microsoft Excel ワークシート',
  xlsm: 'Microsoft Excel マクロ有効ワークシート',
  ppt: 'Microsoft PowerPoint 97-2003 プレゼンテーション',
  pptx: 'Microsoft PowerPoint プレゼンテーション',
  png: 'PNG ファイル',
  jpg: 'JPEG ファイル',
  jpeg: 'JPEG ファイル',
  gif: 'GIF ファイル',
  bmp: 'ビットマップ イメージ',
  svg: 'SVG ファイル',
  zip: '圧縮 (zip 形式) フォルダ',
  lnk: 'ショートカット',
  url: 'インターネット ショートカット',
  exe: 'アプリケーション',
  msg: 'Outlook メール メッセージ',
  eml: '電子メール メッセージ',
  html: 'HTML ドキュメント',
  htm: 'HTML ドキュメント',
  mp4: 'MP4 ビデオ',
  mp3: 'MP3 オーディオ',
  ini: '構成設定',
  md: 'Markdown ファイル',
  json: 'JSON ファイル',
};

export function typeName(item: Pick<DirItem, 'name' | 'dir'>): string {
  if (item.dir) return 'ファイル フォルダ';
  const ext = extensionOf(item.name);
  if (!ext) return 'ファイル';
  return TYPE_NAMES[ext] ?? `${ext.toUpperCase()} ファイル`;
}

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

// One formatter for every row: toLocaleString builds a new one at each call.
const digits = new Intl.NumberFormat('ja-JP');

function groupDigits(n: number): string {
  return digits.format(n);
}

/** Sizes as Explorer writes them: whole KB rounded up, then MB and GB with decimals. */
export function formatSize(bytes: number | null): string {
  if (bytes === null) return '';
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 KB';
  if (bytes < MB) return `${groupDigits(Math.ceil(bytes / KB))} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(2)} GB`;
}

const pad2 = (n: number) => String(n).padStart(2, '0');

export function formatDate(mtimeSeconds: number | null): string {
  if (mtimeSeconds === null || !Number.isFinite(mtimeSeconds) || mtimeSeconds <= 0) return '';
  const d = new Date(mtimeSeconds * 1000);
  return `${d.getFullYear()}/${pad2(d.getMonth() + 1)}/${pad2(d.getDate())} ${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}
