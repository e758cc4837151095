// The preview pane's subject and texts: which selection shows a picture, what
// read_image's answer says, the hint for anything else, and the pane's width
// kept within what the settings allow. Pure.

import type { DirItem } from '../bridge/api';
import { joinPath } from '../lib/paths';
import { rec, str } from '../lib/read';
import { extensionOf, formatSize } from './listing';

/** Extensions the program hands over as pictures. */
export const PREVIEW_EXTS = new Set(['png', 'jpg', 'jpeg', 'jfif', 'gif', 'bmp', 'webp', 'ico', 'svg', 'avif']);

export const PREVIEW_MIN = 160;
export const PREVIEW_MAX = 1600;
export const PREVIEW_DEFAULT = 360;

export function isPreviewable(item: Pick<DirItem, 'name' | 'dir'>): boolean {
  return !item.dir && PREVIEW_EXTS.has(extensionOf(item.name));
}

export function clampPreviewWidth(w: number): number {
  if (!Number.isFinite(w) || w <= 0) return PREVIEW_DEFAULT;
  return Math.min(PREVIEW_MAX, Math.max(PREVIEW_MIN, Math.round(w)));
}

export type PreviewSubject =
  { kind: 'image'; path: string; item: DirItem } | { kind: 'hint'; text: string; item: DirItem | null };

export const HINT_NOTHING = '画像を選ぶと、ここに表示されます';
export const HINT_MANY = '複数の項目が選ばれています。画像を 1 つだけ選ぶと表示されます';
export const HINT_FOLDER = 'フォルダはプレビューできません';
export const HINT_NOT_IMAGE = 'この種類のファイルはプレビューできません';

/** What the pane shows for the selection in the folder on screen. */
export function previewSubject(folder: string, selected: readonly DirItem[]): PreviewSubject {
  if (!folder || selected.length === 0) return { kind: 'hint', text: HINT_NOTHING, item: null };
  if (selected.length > 1) return { kind: 'hint', text: HINT_MANY, item: null };
  const it = selected[0];
  if (isPreviewable(it)) return { kind: 'image', path: joinPath(folder, it.name), item: it };
  return { kind: 'hint', text: it.dir ? HINT_FOLDER : HINT_NOT_IMAGE, item: it };
}

export type ImageAnswer = { ok: true; url: string; size: number } | { ok: false; error: string };

export function toImageAnswer(v: unknown): ImageAnswer {
  const r = rec(v);
  const url = str(r.url);
  if (url.startsWith('data:image/') && !r.error)
    return { ok: true, url, size: typeof r.size === 'number' && r.size >= 0 ? r.size : 0 };
  return { ok: false, error: str(r.error) || '画像を読み取れませんでした' };
}

/** The line under the picture: its size on disk and, once drawn, its pixels. */
export function imageFacts(bytes: number, width: number, height: number): string {
  const size = `${formatSize(bytes)}（${bytes.toLocaleString('ja-JP')} バイト）`;
  return width > 0 && height > 0
    ? `${width.toLocaleString('ja-JP')} × ${height.toLocaleString('ja-JP')} ピクセル　${size}`
    : size;
}
