// Opening what is picked in the list and starting other programs for it:
// folders are entered or get tabs, files go to their programs, and the
// open-with entries (editor, tools, terminal, ピルモ) act on the picked rows
// and the folder on screen. Also hands rows to the program for a drag out.

import { useRef, useState } from 'preact/hooks';
import type { Api } from '../bridge/api';
import { joinPath } from '../lib/paths';
import { pathsOf } from '../state/fileops';
import { launchEntries, openPlan, OPEN_WITHOUT_ASKING, type Picked } from '../state/launch';
import type { DialogRequest } from './Dialog';
import { createLauncher, type LauncherDeps } from './launcher';
import type { LaunchActions } from './launchMenu';

export interface OpeningDeps {
  api: Api;
  /** The folder on screen. */
  path: string;
  tools: readonly string[];
  say: LauncherDeps['say'];
  alert: LauncherDeps['alert'];
  setDialog: (d: DialogRequest) => void;
  openHere: (p: string) => void;
  openInNewTab: (p: string, activate?: boolean) => void;
}

export function useOpening(d: OpeningDeps) {
  const deps = useRef(d);
  deps.current = d;
  const [launcher] = useState(() =>
    createLauncher(() => ({ api: deps.current.api, say: deps.current.say, alert: deps.current.alert })),
  );
  // In a browser (loopback mode) the program cannot drag; the rows then simply stay put.
  const dragOutLogged = useRef(false);

  const openPicked = (picked: readonly Picked[]) => {
    const folder = d.path;
    if (!folder) return;
    const plan = openPlan(picked);
    if (plan.enter !== null) {
      d.openHere(joinPath(folder, plan.enter));
      return;
    }
    plan.tabs.forEach((name, i) => d.openInNewTab(joinPath(folder, name), i === 0 && plan.files.length === 0));
    if (plan.files.length === 0) return;
    const files = pathsOf(folder, plan.files);
    if (files.length <= OPEN_WITHOUT_ASKING) {
      void launcher.openFiles(files);
      return;
    }
    d.setDialog({
      kind: 'confirm',
      title: 'ファイルを開く',
      message: `${files.length} 個のファイルをそれぞれのアプリで開きますか？`,
      okLabel: '開く',
      onOk: () => void launcher.openFiles(files),
    });
  };

  /** What the open-with entries act on: the menu's rows, or the selection for keys and the app menu. */
  const launchActions = (picked: readonly Picked[]): LaunchActions => {
    const folder = d.path;
    const files = pathsOf(folder, picked.filter((p) => !p.dir).map((p) => p.name));
    return {
      open: () => openPicked(picked),
      editor: () => void launcher.editor(files),
      tool: (t) => void launcher.tool(t, pathsOf(folder, picked.map((p) => p.name)), folder),
      terminal: () => void launcher.terminal(folder),
      pilmo: () => void launcher.pilmo(folder),
    };
  };

  const entriesFor = (picked: readonly Picked[]) => launchEntries({ picked, folder: d.path, tools: d.tools });

  const dragOut = (names: string[]) => {
    if (!d.path || names.length === 0) return;
    d.api.dragOut(pathsOf(d.path, names)).then(
      (a) => {
        if (a !== '' && !dragOutLogged.current) {
          dragOutLogged.current = true;
          void d.api.jslog(`drag_out: ${a}`).catch(() => {});
        }
      },
      () => {},
    );
  };

  return { launcher, openPicked, launchActions, entriesFor, dragOut };
}
