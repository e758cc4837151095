// Content search as the page sees it: the program's answers to grep_info,
// grep_estimate, grep, grep_progress read into typed records (a missing or
// mistyped field falls back to a harmless value instead of breaking the
// panel), and the pure pieces the panel draws from: the wording of the
// estimate, the progress and the summary, the highlight segments of a hit
// line and the rows of the result list grouped by file.

import type { GrepOptions } from '../bridge/api';
import { bool, num, rec, str, strList, type Rec } from '../lib/read';

export const DEFAULT_OPTIONS: GrepOptions = {
  case: false,
  regex: false,
  recursive: true,
  hidden: false,
  names: false,
  images: false,
};

export interface GrepInfo {
  exts: string[];
  imageExts: string[];
  max: number;
  editor: string;
  /** Whether this PC can recognise text in images, and why not. */
  ocr: { ready: boolean; why: string };
}

export interface GrepHit {
  path: string;
  name: string;
  rel: string;
  line: number;
  /** UTF-16 [start, end) pairs, as JS string indices of the whole line. */
  cols: [number, number][];
  text: string;
  isdir: boolean;
  ocr: boolean;
  /** Sheet1!B3, p.3, OCR 12, or '' for a plain text line. */
  cell: string;
  /** The record exactly as the program sent it: grep_open gets it back unchanged. */
  raw: unknown;
}

export type GrepResult =
  | {
      ok: true;
      folder: string;
      hits: GrepHit[];
      files: number;
      matchedFiles: number;
      skipped: string[];
      truncated: boolean;
      cancelled: boolean;
      exts: string[];
      ocrNew: number;
      ms: number;
    }
  | { ok: false; message: string };

export interface KindCount {
  kind: string;
  label: string;
  n: number;
}

export type GrepEstimate =
  { ok: true; files: number; seconds: number; kinds: KindCount[] } | { ok: false; message: string };

export interface GrepProgress {
  running: boolean;
  done: number;
  total: number;
  elapsed: number;
  rest: number;
}

const count = (v: unknown): number => Math.max(0, Math.floor(num(v)));

/** The message of a failed answer, or a general one when the program gave none. */
const failure = (r: Rec, fallback: string): { ok: false; message: string } => ({
  ok: false,
  message: str(r.message) || fallback,
});

export function toGrepInfo(v: unknown): GrepInfo {
  const r = rec(v);
  return {
    exts: strList(r.exts),
    imageExts: strList(r.image_exts),
    max: count(r.max),
    editor: str(r.editor),
    ocr: toOcrState(r.ocr),
  };
}

// An answer without the field comes from a program that does not say: take
// recognition as there, as the search itself will tell otherwise.
function toOcrState(v: unknown): GrepInfo['ocr'] {
  const r = rec(v);
  if (r.ready !== false) return { ready: true, why: '' };
  return { ready: false, why: str(r.why) || 'この PC では文字認識が使えない' };
}

function toCols(v: unknown): [number, number][] {
  if (!Array.isArray(v)) return [];
  const out: [number, number][] = [];
  for (const p of v) {
    if (Array.isArray(p) && p.length >= 2 && Number.isInteger(p[0]) && Number.isInteger(p[1]))
      out.push([p[0] as number, p[1] as number]);
  }
  return out;
}

/** One hit record, or null when it names no path (nothing could be opened from it). */
export function toHit(v: unknown): GrepHit | null {
  const r = rec(v);
  const path = str(r.path);
  if (!path) return null;
  const name = str(r.name) || baseName(path);
  return {
    path,
    name,
    rel: str(r.rel, name),
    line: count(r.line),
    cols: toCols(r.cols),
    text: str(r.text),
    isdir: bool(r.isdir),
    ocr: bool(r.ocr),
    cell: str(r.cell),
    raw: v,
  };
}

export function toGrepResult(v: unknown): GrepResult {
  const r = rec(v);
  if (r.ok !== true) return failure(r, '検索の結果を読み取れませんでした');
  const hits: GrepHit[] = [];
  if (Array.isArray(r.hits))
    for (const h of r.hits) {
      const hit = toHit(h);
      if (hit) hits.push(hit);
    }
  return {
    ok: true,
    folder: str(r.folder),
    hits,
    files: count(r.files),
    matchedFiles: count(r.matched_files),
    skipped: strList(r.skipped),
    truncated: bool(r.truncated),
    cancelled: bool(r.cancelled),
    exts: strList(r.exts),
    ocrNew: count(r.ocr_new),
    ms: count(r.ms),
  };
}

export function toGrepEstimate(v: unknown): GrepEstimate {
  const r = rec(v);
  if (r.ok !== true) return failure(r, '所要時間を見積もれませんでした');
  const kinds: KindCount[] = [];
  if (Array.isArray(r.kinds))
    for (const k of r.kinds) {
      const e = rec(k);
      const kind = str(e.kind);
      const n = count(e.n);
      if (kind && n > 0) kinds.push({ kind, label: str(e.label) || kind, n });
    }
  return { ok: true, files: count(r.files), seconds: Math.max(0, num(r.seconds)), kinds };
}

export function toGrepProgress(v: unknown): GrepProgress {
  const r = rec(v);
  return {
    running: bool(r.running),
    done: count(r.done),
    total: count(r.total),
    elapsed: Math.max(0, num(r.elapsed)),
    rest: Math.max(0, num(r.rest)),
  };
}

function baseName(p: string): string {
  const parts = p.split(/[\\/]+/).filter(Boolean);
  return parts[parts.length - 1] ?? p;
}

/** The folder part of a relative path ('' for an entry of the searched folder itself). */
export function relFolder(rel: string): string {
  const at = Math.max(rel.lastIndexOf('/'), rel.lastIndexOf('\\'));
  return at > 0 ? rel.slice(0, at) : '';
}

// ---- wording ---------------------------------------------------------------

/** "約 N 秒" below a minute, "約 N 分" from there on. */
export function aboutTime(seconds: number): string {
  const s = Math.max(0, seconds);
  if (s < 59.5) return `約 ${Math.max(1, Math.ceil(s))} 秒`;
  return `約 ${Math.round(s / 60)} 分`;
}

/** Long enough to ask first: the user may rather narrow the folder. */
export function estimateIsLong(e: { files: number; seconds: number }): boolean {
  return e.seconds >= 10 || e.files >= 2000;
}

/** "テキスト 120・Excel 3" and the total with the expected time. */
export function estimateText(e: { files: number; seconds: number; kinds: KindCount[] }): {
  kinds: string;
  total: string;
} {
  return {
    kinds: e.kinds.map((k) => `${k.label} ${k.n.toLocaleString('ja-JP')}`).join('・'),
    total: `${e.files.toLocaleString('ja-JP')} ファイル・${aboutTime(e.seconds)}`,
  };
}

/** Share of the work done, 0 to 1; null while the file list is still being made. */
export function progressRatio(p: GrepProgress | null): number | null {
  if (!p || !p.running || p.total <= 0) return null;
  return Math.min(1, p.done / p.total);
}

const oneDecimal = (s: number) => (Math.round(s * 10) / 10).toFixed(1);

/** The line under the progress bar. */
export function progressText(p: GrepProgress | null): string {
  if (!p || !p.running) return '対象のファイルを数えています…';
  const parts = [`${p.done.toLocaleString('ja-JP')} / ${p.total.toLocaleString('ja-JP')} ファイル`];
  parts.push(`経過 ${oneDecimal(p.elapsed)} 秒`);
  if (p.done < p.total) parts.push(`残り ${aboutTime(p.rest)}`);
  return parts.join('・');
}

/** Seconds of a finished search: two decimals for quick ones, where tenths would all read 0.0. */
export function secondsText(ms: number): string {
  const s = Math.max(0, ms) / 1000;
  return s < 10 ? s.toFixed(2) : s.toFixed(1);
}

export function summaryText(r: {
  hits: unknown[];
  matchedFiles: number;
  files: number;
  ms: number;
  ocrNew?: number;
}): string {
  const fresh = r.ocrNew ? `・画像 ${r.ocrNew} 枚を新しく読み取り` : '';
  return `${r.hits.length} 件 / ${r.matchedFiles} ファイル（${r.files} ファイルを検索${fresh}・${secondsText(r.ms)} 秒）`;
}

/** Notes after the summary: why the list may be incomplete. */
export function summaryNotes(r: { truncated: boolean; cancelled: boolean }): string[] {
  const out: string[] = [];
  if (r.truncated) out.push('上限に達したため打ち切りました');
  if (r.cancelled) out.push('中止しました');
  return out;
}

/** "対象: .txt .md … / 上限 2000 件": the first extensions, the rest in the tooltip. */
export function scopeText(info: GrepInfo, images: boolean, shown = 8): { line: string; tip: string } {
  const all = images ? [...info.exts, ...info.imageExts.filter((e) => !info.exts.includes(e))] : info.exts;
  const head = all.slice(0, shown).join(' ') + (all.length > shown ? ' …' : '');
  const limit = info.max > 0 ? ` / 上限 ${info.max} 件` : '';
  return { line: `対象: ${head}${limit}`, tip: all.join(' ') };
}

// ---- highlights ------------------------------------------------------------

export interface Segment {
  text: string;
  hit: boolean;
}

const isLow = (c: number) => c >= 0xdc00 && c <= 0xdfff;
const isHigh = (c: number) => c >= 0xd800 && c <= 0xdbff;

/**
 * Splits a hit line into plain and highlighted pieces by its UTF-16 pairs.
 * The pairs were counted on the whole line before it was shortened, so those
 * starting past the end are dropped and those running over it are cut; pairs
 * that overlap are merged, and an edge inside a surrogate pair is widened to
 * keep the character whole.
 */
export function splitByCols(text: string, cols: readonly (readonly [number, number])[]): Segment[] {
  const len = text.length;
  const ranges: [number, number][] = [];
  for (const [a0, b0] of cols) {
    let a = Math.max(0, a0);
    let b = Math.min(len, b0);
    if (a >= len || b <= a) continue;
    if (a > 0 && isLow(text.charCodeAt(a)) && isHigh(text.charCodeAt(a - 1))) a--;
    if (b < len && isLow(text.charCodeAt(b)) && isHigh(text.charCodeAt(b - 1))) b++;
    ranges.push([a, b]);
  }
  ranges.sort((x, y) => x[0] - y[0] || x[1] - y[1]);
  const merged: [number, number][] = [];
  for (const r of ranges) {
    const last = merged[merged.length - 1];
    if (last && r[0] <= last[1]) last[1] = Math.max(last[1], r[1]);
    else merged.push([r[0], r[1]]);
  }
  const out: Segment[] = [];
  let at = 0;
  for (const [a, b] of merged) {
    if (a > at) out.push({ text: text.slice(at, a), hit: false });
    out.push({ text: text.slice(a, b), hit: true });
    at = b;
  }
  if (at < len || out.length === 0) out.push({ text: text.slice(at), hit: false });
  return out;
}

// ---- grouping --------------------------------------------------------------

export type ResultRow =
  | { kind: 'file'; path: string; name: string; folder: string; count: number }
  /** index: the hit's place in the result's hit list. */
  | { kind: 'hit'; hit: GrepHit; index: number };

/**
 * The rows of the result list: content hits under a header for their file,
 * in the order found; name-mode hits each stand alone (the name is the hit).
 */
export function groupRows(hits: readonly GrepHit[], nameMode: boolean): ResultRow[] {
  if (nameMode) return hits.map((hit, index) => ({ kind: 'hit', hit, index }));
  const rows: ResultRow[] = [];
  const headers = new Map<string, { kind: 'file'; path: string; name: string; folder: string; count: number }>();
  // Hits of one file normally arrive together; a file met again later still
  // gets its hits under its first header.
  const byFile = new Map<string, ResultRow[]>();
  const order: string[] = [];
  hits.forEach((hit, index) => {
    let list = byFile.get(hit.path);
    if (!list) {
      const head = { kind: 'file' as const, path: hit.path, name: hit.name, folder: relFolder(hit.rel), count: 0 };
      headers.set(hit.path, head);
      list = [head];
      byFile.set(hit.path, list);
      order.push(hit.path);
    }
    headers.get(hit.path)!.count++;
    list.push({ kind: 'hit', hit, index });
  });
  for (const p of order) rows.push(...byFile.get(p)!);
  return rows;
}

/** Where a hit lies within its file: "12 行", "Sheet1!B3", "p.3 12 行", "OCR 12". */
export function placeText(hit: GrepHit): string {
  if (hit.line === 0 && !hit.cell) return '';
  if (hit.ocr || hit.cell.includes('!')) return hit.cell;
  if (hit.cell) return `${hit.cell} ${hit.line} 行`;
  return `${hit.line} 行`;
}

/** The next hit row from `from` in direction `dir`, skipping file headers; -1 when none. */
export function nextHitRow(rows: readonly ResultRow[], from: number, dir: 1 | -1): number {
  for (let i = from + dir; i >= 0 && i < rows.length; i += dir) if (rows[i].kind === 'hit') return i;
  return -1;
}
