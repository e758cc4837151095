// Symbolic links as the list shows them: a link that leads somewhere is drawn
// and opened as what it leads to; one whose target is gone (or a loop) comes
// from list_dir as a link that is no folder and has no size.

import type { DirItem } from '../bridge/api';

/** The tooltip and the line a dangling link gets. */
export const BROKEN_LINK_NOTE = 'リンク先が見つかりません';

/** A link whose target cannot be reached. Items of other origins (no `link`) never are. */
export function isBrokenLink(item: Partial<Pick<DirItem, 'link' | 'dir' | 'size'>>): boolean {
  return item.link === true && item.dir !== true && item.size === null;
}

/** The message for opening dangling links, by their names. */
export function brokenLinkMessage(names: readonly string[]): string {
  const what = names.length === 1 ? `「${names[0]}」` : `${names.length} 個のリンク`;
  return `${what}のリンク先が見つかりません。リンク先が移動されたか削除された可能性があります。`;
}
