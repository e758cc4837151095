// Opening a shortcut file: with the setting "app" a shortcut to a folder is
// opened in the window, with "explorer" it goes to the desktop like any file,
// with "ask" the user chooses each time. Only .lnk, .url and .desktop files
// (the Linux desktop's links) are asked about; the program answers "" for any
// shortcut that leads to no folder, and a launcher of a program is then
// started like any file.

import type { LnkFolderMode } from '../bridge/api';
import { extensionOf } from './listing';

export function isShortcut(item: { name: string; dir: boolean }): boolean {
  if (item.dir) return false;
  const ext = extensionOf(item.name);
  return ext === 'lnk' || ext === 'url' || ext === 'desktop';
}

/** Whether to ask the program where the shortcut leads before opening it. */
export function wantsTarget(mode: LnkFolderMode): boolean {
  return mode !== 'explorer';
}

export type ShortcutPlan = { kind: 'desktop' } | { kind: 'here'; folder: string } | { kind: 'ask'; folder: string };

/** What to do once the program has said where the shortcut leads ("" for no folder). */
export function shortcutPlan(mode: LnkFolderMode, folder: string): ShortcutPlan {
  if (mode === 'explorer' || folder === '') return { kind: 'desktop' };
  return mode === 'app' ? { kind: 'here', folder } : { kind: 'ask', folder };
}
