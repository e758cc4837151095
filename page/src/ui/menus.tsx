// The window's menus: the rows' and the list's own, the navigation pane's,
// the tabs', the toolbar's star, its … button and the history under the
// back and forward buttons. Each is built afresh when it opens, from what
// is on screen then.

import type { DirItem } from '../bridge/api';
import { errorText } from '../bridge/client';
import { copyText } from '../lib/clipboard';
import { folderName, joinPath, samePath } from '../lib/paths';
import { favoriteIndex } from '../state/favorites';
import { shownFolder } from '../state/store';
import { currentPath, goTo } from '../state/tabs';
import type { FavoriteActions } from './favoriteActions';
import {
  IconCopy,
  IconCut,
  IconEye,
  IconFolder,
  IconInfo,
  IconLock,
  IconNewFolder,
  IconPalette,
  IconPaste,
  IconPencil,
  IconPlus,
  IconRefresh,
  IconRename,
  IconSearch,
  IconSettings,
  IconSheetExport,
  IconSize,
  IconStar,
  IconTrash,
} from './icons';
import { folderItems, iniItem, openItems } from './launchMenu';
import { menuBelow, type MenuItem, type MenuRequest } from './Menu';
import type { SectionId } from './Sidebar';
import { shellMenuItems } from './shellMenuItems';
import type { FileOps } from './useFileOps';
import { LOCK_MODE_LABELS, type LockChecksUi } from './useLockChecks';
import type { Navigation } from './useNavigation';
import type { Opening } from './useOpening';
import type { SettingsActions } from './useSettings';
import type { ShellCommands } from './useShellCommands';
import { useWindow } from './windowContext';

export function useMenus(
  nav: Navigation,
  settingsActions: Pick<SettingsActions, 'toggleHidden' | 'reloadSettings' | 'showScheme'>,
  fav: FavoriteActions,
  ops: FileOps,
  opening: Pick<Opening, 'launcher' | 'launchActions' | 'entriesFor'>,
  openSearch: () => void,
  exportList?: () => void,
  desktop?: { shell: ShellCommands; lock: LockChecksUi },
) {
  const { api, state, dispatch, get, refs, say } = useWindow();
  const { tabs, selection, settings, showHidden } = state;
  const { tab, path, listing } = shownFolder(state);
  const { openHere, openInNewTab, newTab, closeTabById } = nav;
  const { launcher, launchActions, entriesFor } = opening;
  const setMenu = (menu: MenuRequest) => dispatch({ type: 'menu', menu });

  const copyPaths = async (paths: string[]) => {
    if (paths.length === 0) return;
    const ok = await copyText(paths.join('\n'));
    if (ok) say(paths.length === 1 ? 'パスをコピーしました' : `${paths.length} 個のパスをコピーしました`, 'ok');
    else say('クリップボードにコピーできませんでした', 'error');
  };

  const openMenu = (x: number, y: number, items: MenuItem[]) =>
    setMenu({ x, y, items, returnFocus: document.activeElement as HTMLElement | null });

  const favoriteButton = () => {
    const idx = favoriteIndex(state.favorites, path, samePath);
    if (idx < 0) {
      fav.addFavorite();
      return;
    }
    const el = refs.toolbar.current?.querySelector<HTMLElement>('.toolbtn.pressed');
    const items: MenuItem[] = [
      { label: '名前の変更…', icon: <IconPencil />, action: () => fav.renameFavorite(idx) },
      { label: 'お気に入りから削除…', icon: <IconTrash />, action: () => fav.removeFavorite(idx) },
    ];
    // Keys go back to the list, not to the button, as after any toolbar button.
    if (el) setMenu({ ...menuBelow(el, items), returnFocus: refs.list.current });
  };

  const onPaneMenu = (section: SectionId, idx: number, x: number, y: number) => {
    const openItems = (p: string): MenuItem[] => [
      { label: '開く', icon: <IconFolder />, action: () => openHere(p) },
      { label: '新しいタブで開く', icon: <IconPlus />, action: () => openInNewTab(p) },
    ];
    if (section === 'favorites') {
      const f = state.favorites[idx];
      if (!f) return;
      openMenu(x, y, [
        ...openItems(f.path),
        { separator: true },
        { label: '名前の変更…', icon: <IconPencil />, shortcut: 'F2', action: () => fav.renameFavorite(idx) },
        {
          label: 'お気に入りから削除…',
          icon: <IconTrash />,
          shortcut: 'Delete',
          action: () => fav.removeFavorite(idx),
        },
        { separator: true },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([f.path]) },
      ]);
    } else if (section === 'recent') {
      const p = state.recent[idx];
      if (!p) return;
      openMenu(x, y, [
        ...openItems(p),
        { separator: true },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => fav.addFavorite(p) },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([p]) },
        { separator: true },
        { label: '履歴から削除', icon: <IconTrash />, shortcut: 'Delete', action: () => fav.removeRecent(p) },
        { label: '履歴を消去…', action: fav.clearRecent },
      ]);
    } else {
      const dr = settings?.drives[idx];
      if (!dr) return;
      openMenu(x, y, [
        ...openItems(dr.path),
        { separator: true },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => fav.addFavorite(dr.path) },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([dr.path]) },
      ]);
    }
  };

  const onTabMenu = (id: number, x: number, y: number) => {
    const t = tabs.tabs.find((k) => k.id === id);
    if (!t) return;
    const p = currentPath(t);
    openMenu(x, y, [
      { label: '新しいタブ', icon: <IconPlus />, shortcut: 'Ctrl+T', action: newTab },
      { label: 'タブを複製', action: () => p && openInNewTab(p) },
      { separator: true },
      { label: 'タブを閉じる', shortcut: 'Ctrl+W', action: () => closeTabById(id) },
      {
        label: '他のタブをすべて閉じる',
        disabled: tabs.tabs.length < 2,
        action: () => tabs.tabs.filter((k) => k.id !== id).forEach((k) => closeTabById(k.id)),
      },
      { separator: true },
      { label: 'パスをコピー', icon: <IconCopy />, disabled: !p, action: () => copyPaths([p]) },
    ]);
  };

  const onListMenu = (x: number, y: number, item: DirItem | null, selected: DirItem[]) => {
    if (!path) return;
    const okHere = listing?.kind === 'ok';
    if (!item) {
      const launch = folderItems(entriesFor([]), launchActions([]), true);
      openMenu(x, y, [
        {
          label: '新しいフォルダ',
          icon: <IconNewFolder />,
          shortcut: 'Ctrl+Shift+N',
          disabled: !okHere,
          action: () => void ops.newFolder(),
        },
        // Whether the system clipboard holds files is only known by asking; a paste with nothing says so.
        { label: '貼り付け', icon: <IconPaste />, shortcut: 'Ctrl+V', disabled: !okHere, action: ops.pasteHere },
        { separator: true },
        ...launch,
        { separator: true },
        { label: '最新の情報に更新', icon: <IconRefresh />, shortcut: 'F5', action: nav.refresh },
        { label: '隠しファイルを表示', icon: <IconEye />, checked: showHidden, action: settingsActions.toggleHidden },
        {
          label: 'フォルダのサイズを計算',
          icon: <IconSize />,
          disabled: !okHere,
          action: () => void ops.computeSize(),
        },
        ...(exportList
          ? [{ label: '一覧をExcelに書き出す', icon: <IconSheetExport />, disabled: !okHere, action: exportList }]
          : []),
        { separator: true },
        { label: 'このフォルダをお気に入りに追加…', icon: <IconStar />, action: () => fav.addFavorite(path) },
        { label: 'このフォルダのパスをコピー', icon: <IconCopy />, action: () => copyPaths([path]) },
      ]);
      return;
    }
    const full = joinPath(path, item.name);
    const many = selected.length > 1 ? selected.map((s) => joinPath(path, s.name)) : [full];
    const picked: DirItem[] = selected.length > 0 ? selected : [item];
    const entries = entriesFor(picked);
    const actions = launchActions(picked);
    const [openEntry, editorEntry] = openItems(entries, actions);
    const items: MenuItem[] = [openEntry];
    if (item.dir && selected.length <= 1)
      items.push({ label: '新しいタブで開く', icon: <IconPlus />, action: () => openInNewTab(full) });
    items.push(editorEntry, ...folderItems(entries, actions, false), { separator: true });
    if (desktop) {
      const files = picked.filter((s) => !s.dir).map((s) => joinPath(path, s.name));
      items.push(
        ...shellMenuItems(
          settings?.shellmenu ?? [],
          settings?.shellmenu_lock ?? [],
          { paths: many, files },
          desktop.shell,
        ),
        { separator: true },
      );
    }
    items.push(
      { label: '切り取り', icon: <IconCut />, shortcut: 'Ctrl+X', action: () => ops.toClipboard('move') },
      { label: 'コピー', icon: <IconCopy />, shortcut: 'Ctrl+C', action: () => ops.toClipboard('copy') },
      { label: '貼り付け', icon: <IconPaste />, shortcut: 'Ctrl+V', disabled: !okHere, action: ops.pasteHere },
      { separator: true },
      {
        label: '名前の変更',
        icon: <IconRename />,
        shortcut: 'F2',
        disabled: selected.length > 1,
        action: ops.startRename,
      },
      { label: '削除', icon: <IconTrash />, shortcut: 'Delete', danger: true, action: ops.deleteSelected },
      { label: '完全に削除', shortcut: 'Shift+Delete', danger: true, action: ops.deletePermanentlySelected },
      { separator: true },
    );
    if (item.dir && selected.length <= 1) {
      items.push(
        { label: 'フォルダのサイズを計算', icon: <IconSize />, action: () => void ops.computeSize(item) },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => fav.addFavorite(full) },
      );
    }
    items.push({
      label: many.length > 1 ? 'パスをコピー（選択項目）' : 'パスをコピー',
      icon: <IconCopy />,
      action: () => copyPaths(many),
    });
    openMenu(x, y, items);
  };

  const showAbout = () => {
    const s = get().settings;
    dispatch({
      type: 'dialog',
      dialog: {
        kind: 'alert',
        title: 'バージョン情報',
        message: `ゼルモ ${s?.version ?? ''}\n\n設定ファイル:\n${s?.ini || '（不明）'}`,
      },
    });
  };

  // The toolbar's names: stored by the program, drawn at once when it answers "".
  const labelsShown = settings?.bar_label === 'full';
  const toggleLabels = () => {
    const mode = labelsShown ? 'icon' : 'full';
    api.setBarLabel(mode).then(
      (m) => (m ? say(`ツールバーの表示を保存できませんでした：${m}`, 'error') : dispatch({ type: 'barLabel', mode })),
      (e) => say(`ツールバーの表示を保存できませんでした：${errorText(e)}`, 'error'),
    );
  };

  // Lock-state checks: the check on request and the mode, when the feature shows at all.
  const lockItems = (): MenuItem[] => {
    const lock = desktop?.lock;
    if (!lock?.available) return [];
    return [
      {
        label: '解除が必要なファイルを確認',
        icon: <IconLock />,
        disabled: lock.mode === 'off' || listing?.kind !== 'ok',
        action: lock.checkFolder,
      },
      {
        label: '解除の確認',
        submenu: (['auto', 'manual', 'off'] as const).map((m) => ({
          label: LOCK_MODE_LABELS[m],
          checked: lock.mode === m,
          action: () => void lock.setMode(m),
        })),
      },
      { separator: true },
    ];
  };

  const onMore = (el: HTMLElement) =>
    setMenu({
      ...menuBelow(
        el,
        [
          { label: '新しいタブ', icon: <IconPlus />, shortcut: 'Ctrl+T', action: newTab },
          { label: '検索…', icon: <IconSearch />, shortcut: 'Ctrl+Shift+F', action: openSearch },
          { label: '隠しファイルを表示', icon: <IconEye />, checked: showHidden, action: settingsActions.toggleHidden },
          ...(exportList
            ? [
                {
                  label: '一覧をExcelに書き出す',
                  icon: <IconSheetExport />,
                  disabled: listing?.kind !== 'ok',
                  action: exportList,
                },
              ]
            : []),
          { separator: true },
          ...folderItems(entriesFor(selection.items), launchActions(selection.items), true),
          { separator: true },
          ...lockItems(),
          { label: '表示と配色…', icon: <IconPalette />, action: settingsActions.showScheme },
          { label: 'ツールバーのボタンに名前を表示', checked: labelsShown, action: toggleLabels },
          { separator: true },
          iniItem(() => void launcher.ini(get().settings?.ini ?? '')),
          { label: '設定を読み直す', icon: <IconSettings />, action: settingsActions.reloadSettings },
          { label: 'バージョン情報', icon: <IconInfo />, action: showAbout },
        ],
        true,
      ),
      returnFocus: refs.list.current,
    });

  const onHistoryMenu = (dir: 'back' | 'forward', e: MouseEvent) => {
    e.preventDefault();
    if (!tab) return;
    const idxs =
      dir === 'back'
        ? Array.from({ length: tab.index }, (_, i) => tab.index - 1 - i)
        : Array.from({ length: tab.history.length - tab.index - 1 }, (_, i) => tab.index + 1 + i);
    if (idxs.length === 0) return;
    const el = e.currentTarget as HTMLElement;
    setMenu(
      menuBelow(
        el,
        idxs.slice(0, 15).map((i) => ({
          label: folderName(tab.history[i]),
          icon: <IconFolder />,
          action: () => nav.historyMove((t, id) => goTo(t, id, i)),
        })),
      ),
    );
  };

  return { favoriteButton, onPaneMenu, onTabMenu, onListMenu, onMore, onHistoryMenu };
}
