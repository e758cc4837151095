// Opening what is picked in the list and starting other programs for it:
// folders are entered or get tabs, files go to their programs, and the
// open-with entries (editor, tools, terminal, ピルモ) act on the picked rows
// and the folder on screen. A linked folder is entered like any folder; a link
// that leads nowhere is never handed to the desktop, the user is told instead.
// A shortcut file to a folder opens that folder here, goes to the desktop or
// asks, as the settings say.
// Also hands rows to the program for a drag out.

import { useRef, useState } from 'preact/hooks';
import { lnkFolderMode, type DirItem } from '../bridge/api';
import { joinPath } from '../lib/paths';
import { pathsOf } from '../state/fileops';
import { brokenLinkMessage, isBrokenLink } from '../state/links';
import { launchEntries, openPlan, OPEN_WITHOUT_ASKING, type Picked } from '../state/launch';
import { isShortcut, shortcutPlan, wantsTarget } from '../state/shortcutOpen';
import { shownFolder } from '../state/store';
import { createLauncher, type LauncherDeps } from './launcher';
import type { LaunchActions } from './launchMenu';
import type { Navigation } from './useNavigation';
import { useWindow } from './windowContext';

export function useOpening(nav: Pick<Navigation, 'openHere' | 'openInNewTab'>) {
  const { api, state, dispatch, get, say, failed } = useWindow();
  const path = shownFolder(state).path;
  const { selection } = state;
  const tools = state.settings?.tools ?? [];
  const deps = useRef<LauncherDeps>({ api, say, alert: failed });
  deps.current = { api, say, alert: failed };
  const [launcher] = useState(() => createLauncher(() => deps.current));
  // In a browser (loopback mode) the program cannot drag; the rows then simply stay put.
  const dragOutLogged = useRef(false);

  const openPicked = (all: readonly Picked[]) => {
    const folder = path;
    if (!folder) return;
    const broken = all.filter((p) => isBrokenLink(p));
    const picked = broken.length === 0 ? all : all.filter((p) => !isBrokenLink(p));
    if (broken.length > 0) {
      const message = brokenLinkMessage(broken.map((p) => p.name));
      if (picked.length === 0) {
        failed('開けませんでした', message);
        return;
      }
      say(message, 'error');
    }
    const plan = openPlan(picked);
    if (plan.enter !== null) {
      nav.openHere(joinPath(folder, plan.enter));
      return;
    }
    plan.tabs.forEach((name, i) => nav.openInNewTab(joinPath(folder, name), i === 0 && plan.files.length === 0));
    if (plan.files.length === 0) return;
    const files = pathsOf(folder, plan.files);
    if (files.length <= OPEN_WITHOUT_ASKING) {
      void launcher.openFiles(files);
      return;
    }
    dispatch({
      type: 'dialog',
      dialog: {
        kind: 'confirm',
        title: 'ファイルを開く',
        message: `${files.length} 個のファイルをそれぞれのアプリで開きますか？`,
        okLabel: '開く',
        onOk: () => void launcher.openFiles(files),
      },
    });
  };

  /** A single shortcut file: where it leads decides, before it is handed to the desktop. */
  const openShortcut = async (item: DirItem) => {
    const mode = lnkFolderMode(get().settings?.lnk_folder);
    let target = '';
    if (wantsTarget(mode)) {
      try {
        target = await api.lnkFolder(joinPath(path, item.name));
      } catch {
        // A program that cannot tell leaves the shortcut to the desktop.
      }
    }
    const plan = shortcutPlan(mode, target);
    if (plan.kind === 'here') nav.openHere(plan.folder);
    else if (plan.kind === 'desktop') openPicked([item]);
    else
      dispatch({
        type: 'dialog',
        dialog: {
          kind: 'choice',
          title: 'フォルダへのショートカット',
          message: `「${item.name}」はフォルダへのショートカットです。\n${plan.folder}\n\nこのフォルダをゼルモで開きますか？`,
          choices: [
            { label: 'ゼルモで開く', value: 'here', primary: true },
            { label: '既定のアプリで開く', value: 'desktop' },
          ],
          onChoose: (v) => {
            if (v === 'here') nav.openHere(plan.folder);
            else if (v === 'desktop') openPicked([item]);
          },
        },
      });
  };

  /** Double click, Enter or the middle button on a row. */
  const openItem = (item: DirItem, newTabWanted: boolean) => {
    if (!path) return;
    const full = joinPath(path, item.name);
    if (item.dir && newTabWanted) nav.openInNewTab(full, get().settings?.middle_front ?? false);
    // Enter on a row of a larger selection opens all of it, as in Explorer.
    else if (selection.items.length > 1 && selection.items.some((s) => s.name === item.name))
      openPicked(selection.items);
    else if (isShortcut(item)) void openShortcut(item);
    else openPicked([item]);
  };

  /** What the open-with entries act on: the menu's rows, or the selection for keys and the app menu. */
  const launchActions = (picked: readonly Picked[]): LaunchActions => {
    const folder = path;
    const files = pathsOf(
      folder,
      picked.filter((p) => !p.dir).map((p) => p.name),
    );
    return {
      open: () => openPicked(picked),
      editor: () => void launcher.editor(files),
      tool: (t) =>
        void launcher.tool(
          t,
          pathsOf(
            folder,
            picked.map((p) => p.name),
          ),
          folder,
        ),
      terminal: () => void launcher.terminal(folder),
      pilmo: () => void launcher.pilmo(folder),
    };
  };

  const entriesFor = (picked: readonly Picked[]) => launchEntries({ picked, folder: path, tools });

  const dragOut = (names: string[]) => {
    if (!path || names.length === 0) return;
    api.dragOut(pathsOf(path, names)).then(
      (a) => {
        if (a !== '' && !dragOutLogged.current) {
          dragOutLogged.current = true;
          void api.jslog(`drag_out: ${a}`).catch(() => {});
        }
      },
      () => {},
    );
  };

  return { launcher, openPicked, openItem, launchActions, entriesFor, dragOut };
}

export type Opening = ReturnType<typeof useOpening>;
