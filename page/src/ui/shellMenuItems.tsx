// The rows' menu entries for the desktop's context menu: the entries the
// settings file configures (a lock on those that release files) and
// その他のメニュー, the desktop's whole menu for the picked rows, asked for
// when that submenu first opens and drawn nested as the desktop draws it.

import { shellTree, type ShellNode } from '../state/shellMenu';
import { IconLock, IconShellMenu } from './icons';
import type { MenuItem } from './Menu';
import type { ShellCommands } from './useShellCommands';

/** Names longer than a menu shows whole get their text as a tooltip. */
const LONG_LABEL = 36;

export const RELEASE_ENTRY_NOTE = 'ファイルの解除に使う項目です。実行のあと、解除が必要かを確かめ直します';

const noteItem = (text: string): MenuItem => ({ label: text, disabled: true, note: true });

/** The listed menu as menu entries: submenus open, grey entries cannot be chosen. */
export function shellNodeItems(nodes: readonly ShellNode[], run: (n: ShellNode) => void): MenuItem[] {
  return nodes.map((n) => {
    const label = n.label || n.path;
    const title = label.length > LONG_LABEL ? label : undefined;
    if (n.kind === 'P')
      return {
        label,
        title,
        submenu: n.children.length > 0 ? shellNodeItems(n.children, run) : [noteItem('（項目がありません）')],
      };
    if (n.kind === 'D') return { label, title, disabled: true };
    return { label, title, action: () => run(n) };
  });
}

export interface Picked {
  /** Every picked row, files and folders. */
  paths: string[];
  /** The picked files alone: the ones a release changes. */
  files: string[];
}

export function shellMenuItems(
  names: readonly string[],
  release: readonly boolean[],
  picked: Picked,
  cmds: ShellCommands,
): MenuItem[] {
  const configured: MenuItem[] = names.map((name, i) => ({
    label: name,
    icon: release[i] ? <IconLock /> : undefined,
    title: release[i] ? RELEASE_ENTRY_NOTE : undefined,
    action: () => void cmds.invoke(i, name, release[i] === true, picked.paths, picked.files),
  }));
  const others: MenuItem = {
    label: 'その他のメニュー',
    icon: <IconShellMenu />,
    loadSubmenu: async () => {
      const a = await cmds.list(picked.paths);
      if (!a.ok) return [noteItem(a.msg)];
      return shellNodeItems(
        shellTree(a.items),
        (n) => void cmds.run(n.path, n.label || n.path, picked.paths, picked.files),
      );
    },
  };
  return [...configured, others];
}
