// Running the desktop's context-menu entries for the picked rows: the
// entries configured in the settings file, by their position, and any entry
// of the listed menu, by its path. A command may take minutes (a product's
// own dialog), so the window only says it started and shows the outcome
// when the program answers. Files that a command may have released are
// checked again.

import type { ShellItems, ShellResult } from '../bridge/api';
import { errorText } from '../bridge/client';
import { shownFolder } from '../state/store';
import { useWindow } from './windowContext';

export interface ShellCommands {
  /** The configured entry at `index`; `files` are the picked files, re-checked after a release. */
  invoke(index: number, name: string, release: boolean, paths: string[], files: string[]): Promise<void>;
  /** An entry of the listed menu, by its whole path; `name` is how the menu showed it. */
  run(item: string, name: string, paths: string[], files: string[]): Promise<void>;
  list(paths: string[]): Promise<ShellItems>;
}

const failedAnswer = (e: unknown): ShellResult => ({ ok: false, msg: errorText(e), disabled: false });

/** `afterRelease` gets the folder that was on screen when the entry was chosen, and its picked files. */
export function useShellCommands(afterRelease: (folder: string, files: string[]) => void): ShellCommands {
  const { api, say, failed, get } = useWindow();

  // The program words every outcome itself. An entry that is there but grey
  // (or a file with nothing to release) is news, not a failure; anything
  // else is a failure the user has to read, often with what to fix.
  const show = (name: string, r: ShellResult) => {
    if (r.ok) say(r.msg || `「${name}」を実行しました`, 'ok');
    else if (r.disabled) say(r.msg);
    else failed(`「${name}」を実行できませんでした`, r.msg);
  };

  return {
    invoke: async (index, name, release, paths, files) => {
      const folder = shownFolder(get()).path;
      say(`「${name}」を実行しています…`);
      const r = await api.shellInvoke(index, paths).catch(failedAnswer);
      show(name, r);
      if (r.ok && release && files.length > 0) afterRelease(folder, files);
    },
    // Any entry of the desktop's menu may be the release entry under another
    // name, or may lock files again: the picked files are checked afresh.
    run: async (item, name, paths, files) => {
      const folder = shownFolder(get()).path;
      say(`「${name}」を実行しています…`);
      const r = await api.shellRun(paths, item).catch(failedAnswer);
      show(name, r);
      if (r.ok && files.length > 0) afterRelease(folder, files);
    },
    list: (paths) =>
      api.shellItems(paths).catch((e: unknown) => ({ ok: false, msg: errorText(e), items: [] }) as ShellItems),
  };
}
