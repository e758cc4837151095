// The rows of the list as the workbook export sends them: in the order and
// with the texts the list shows (name, type, size, date), folder sizes where
// they were worked out, and a note with what the row marks beside its name
// (a cloud file, a link and where it leads, a name not in UTF-8). Pure.

import type { DirItem } from '../bridge/api';
import { joinPath } from '../lib/paths';
import { shownName } from '../lib/osName';
import { BROKEN_LINK_NOTE, isBrokenLink } from './links';
import { formatSize, typeName } from './listing';

export interface ExportRow {
  name: string;
  mtime: number | null;
  type: string;
  size: number | null;
  size_text: string;
  files: number | null;
  dirs: number | null;
  note: string;
  path: string;
}

/** A folder's size as worked out on request: the list's text and the counts behind it. */
export interface FolderSizeShown {
  text: string;
  bytes: number;
  files: number;
  dirs: number;
}

export interface ExportContext {
  /** Folder sizes worked out so far, by name in this folder. */
  dirSizes: ReadonlyMap<string, FolderSizeShown>;
  /** Where a shortcut leads, when the program has said so; undefined otherwise. */
  target: (item: DirItem) => string | undefined;
}

function noteOf(it: DirItem, target: string | undefined): string {
  const parts: string[] = [];
  if (target) parts.push(`リンク先: ${target}`);
  if (isBrokenLink(it)) parts.push(BROKEN_LINK_NOTE);
  else if (it.link) parts.push('シンボリックリンク');
  if (it.pinned) parts.push('常にこのデバイスに保持');
  else if (it.cloud) parts.push('クラウドのみ');
  if (it.hidden) parts.push('隠し');
  const shown = shownName(it.name);
  if (shown.foreign) parts.push(shown.note);
  return parts.join('、');
}

/** One record per row, in the order given (the list's sort and filter). */
export function exportRows(folder: string, items: readonly DirItem[], ctx: ExportContext): ExportRow[] {
  return items.map((it) => {
    const name = shownName(it.name).text;
    const sized = it.dir ? ctx.dirSizes.get(it.name) : undefined;
    const mtime = it.mtime !== null && Number.isFinite(it.mtime) && it.mtime > 0 ? Math.floor(it.mtime) : null;
    return {
      name,
      mtime,
      type: typeName(it),
      size: it.dir ? (sized?.bytes ?? null) : it.size,
      size_text: it.dir ? (sized?.text ?? '') : formatSize(it.size),
      files: sized ? sized.files : null,
      dirs: sized ? sized.dirs : null,
      note: noteOf(it, ctx.target(it)),
      path: joinPath(folder, name),
    };
  });
}
