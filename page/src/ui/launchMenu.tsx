// The "open with" part of the list's menus and of the app menu, built from
// the entries launchEntries allows for what is picked.

import type { LaunchEntries, ToolEntry } from '../state/launch';
import { IconEditor, IconList, IconOpen, IconTerminal, IconTools } from './icons';
import type { MenuItem } from './Menu';

export const EDITOR_SHORTCUT = 'Ctrl+Shift+E';

export interface LaunchActions {
  open: () => void;
  editor: () => void;
  tool: (t: ToolEntry) => void;
  terminal: () => void;
  pilmo: () => void;
}

/** 開く and エディタで開く, for the rows' menu. */
export function openItems(e: LaunchEntries, a: LaunchActions): MenuItem[] {
  return [
    { label: '開く', icon: <IconOpen />, shortcut: 'Enter', disabled: !e.open, action: a.open },
    { label: 'エディタで開く', icon: <IconEditor />, shortcut: EDITOR_SHORTCUT, disabled: !e.editor, action: a.editor },
  ];
}

/** ツール ▸, ここでターミナル and ピルモで開く: about the folder on screen and what is picked in it. */
export function folderItems(e: LaunchEntries, a: LaunchActions, withFolderEntries: boolean): MenuItem[] {
  const out: MenuItem[] = [];
  if (e.tools) {
    out.push({
      label: 'ツール',
      icon: <IconTools />,
      disabled: !e.toolsEnabled,
      submenu: e.tools.map((t) => ({ label: t.label, action: () => a.tool(t) })),
    });
  }
  if (withFolderEntries) {
    out.push(
      { label: 'ここでターミナル', icon: <IconTerminal />, disabled: !e.terminal, action: a.terminal },
      { label: 'ピルモで開く', icon: <IconList />, disabled: !e.pilmo, action: a.pilmo },
    );
  }
  return out;
}

export function iniItem(action: () => void): MenuItem {
  return { label: '設定ファイルを開く', icon: <IconEditor />, action };
}
