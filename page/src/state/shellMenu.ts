// The desktop's context menu as the program lists it (flat, parents before
// their children, each entry named by its whole path) turned into the nested
// menu the page draws, and the names shown for its entries. Pure functions.

import type { ShellItem } from '../bridge/api';

/** Levels of an entry path are joined by this; a menu text may hold a bare ">" of its own. */
export const LEVEL_JOIN = ' > ';

export interface ShellNode {
  kind: ShellItem['kind'];
  /** The whole entry path, as the program names the entry when asked to run it. */
  path: string;
  /** This level's own text, as the menu shows it. */
  label: string;
  children: ShellNode[];
}

/**
 * The menu's text without its accelerator marks: "&" goes, "&&" stays as one
 * "&", so ‘解除(&U)’ reads ‘解除(U)’ as the desktop's own menu draws it.
 */
export function menuText(text: string): string {
  return text.replace(/&(&?)/g, '$1').trim();
}

/**
 * Nests the walked entries under their parents. A child is found by its path
 * beginning with its parent's path and " > ", never by splitting, so a ">"
 * inside a menu text stays part of that text. An entry whose parent was not
 * listed stands at the top with its whole path as its name.
 */
export function shellTree(items: readonly ShellItem[]): ShellNode[] {
  const top: ShellNode[] = [];
  const open: ShellNode[] = [];
  for (const it of items) {
    while (open.length > 0 && !it.path.startsWith(open[open.length - 1].path + LEVEL_JOIN)) open.pop();
    const parent = open[open.length - 1];
    const own = parent ? it.path.slice(parent.path.length + LEVEL_JOIN.length) : it.path;
    const node: ShellNode = { kind: it.kind, path: it.path, label: menuText(own), children: [] };
    (parent ? parent.children : top).push(node);
    if (it.kind === 'P') open.push(node);
  }
  return top;
}
