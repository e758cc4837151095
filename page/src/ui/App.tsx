// The whole window: App makes the store and the window's context; Window
// puts the behaviour together and lays out the parts. The parts draw what
// they are given; the hooks in use*.ts say what the user's actions do.

import { useEffect, useState } from 'preact/hooks';
import type { Api } from '../bridge/api';
import { samePath } from '../lib/paths';
import { storage } from '../lib/storage';
import { favoriteIndex } from '../state/favorites';
import { PREFS_KEY, readPrefs } from '../state/prefs';
import { initialState, shownFolder, useStore } from '../state/store';
import { canGoBack, canGoForward, goBack, goForward, restoreTabs, selectTab, STORAGE_KEY } from '../state/tabs';
import { Dialog, type DialogAction } from './Dialog';
import { ProgressDialogs } from './ProgressDialog';
import { useDropZone } from './dropZone';
import { useFavoriteActions } from './favoriteActions';
import { FileList } from './FileList';
import { Menu } from './Menu';
import { SearchPanel } from './SearchPanel';
import { useMenus } from './menus';
import { Sidebar } from './Sidebar';
import { Splitter } from './Splitter';
import { listSummary, selectionText, StatusBar } from './StatusBar';
import { TabStrip } from './TabStrip';
import { TrashView } from './TrashView';
import { HelpScreen } from './HelpScreen';
import { PreviewPane } from './PreviewPane';
import { useListExport } from './useListExport';
import { usePreview } from './usePreview';
import { FileIcons, iconSize } from '../state/fileIcons';
import { ThemePanel } from './ThemePanel';
import { Toolbar } from './Toolbar';
import { useFileOps } from './useFileOps';
import { useLoading } from './useLoading';
import { useLockChecks } from './useLockChecks';
import { useNavigation } from './useNavigation';
import { useOpening } from './useOpening';
import { usePlaces } from './usePlaces';
import { useSearch } from './useSearch';
import { SettingsBar } from './SettingsBar';
import { useSettings } from './useSettings';
import { useShellCommands } from './useShellCommands';
import { useShortcuts } from './useShortcuts';
import { useTransfers } from './useTransfers';
import { useUndo } from './useUndo';
import { useUpkeep } from './useUpkeep';
import { useWindow, WindowContext, type WindowContextValue } from './windowContext';

export function App({ api }: { api: Api }) {
  const store = useStore(() => initialState(restoreTabs(storage.get(STORAGE_KEY)), readPrefs(storage.get(PREFS_KEY))));
  const [fixed] = useState(() => ({
    refs: { list: { current: null }, sidebar: { current: null }, toolbar: { current: null }, address: {} },
    say: (text: string, tone: 'info' | 'ok' | 'error' = 'info') => store.dispatch({ type: 'say', text, tone }),
    failed: (title: string, message: string, action?: DialogAction) =>
      store.dispatch({ type: 'dialog', dialog: { kind: 'alert', tone: 'warning', title, message, action } }),
  }));
  const value: WindowContextValue = { ...store, ...fixed, api };
  return (
    <WindowContext.Provider value={value}>
      <Window />
    </WindowContext.Provider>
  );
}

function Window() {
  const { state, dispatch, refs, api } = useWindow();
  const { tabs, settings, prefs, favorites, menu, dialog, renaming, reveal } = state;
  const { tab, path, listing } = shownFolder(state);

  useUpkeep();
  const loading = useLoading();
  const nav = useNavigation(loading);
  // Ctrl+Z, the places and the Trash view.
  const undo = useUndo(loading, nav);
  const places = usePlaces(path);
  const [trashShown, setTrashShown] = useState(false);
  useEffect(() => setTrashShown(false), [path, tab?.id]);
  // The help screen is made the first time it opens and kept afterwards.
  const [helpShown, setHelpShown] = useState(false);
  const [helpMade, setHelpMade] = useState(false);
  const help = {
    open: helpShown,
    show: () => {
      setHelpMade(true);
      setHelpShown(true);
    },
    close: () => {
      setHelpShown(false);
      window.setTimeout(() => refs.list.current?.focus(), 0);
    },
  };
  const drops = useTransfers(loading, nav, undo.record);
  const settingsActions = useSettings(loading, nav, drops);
  const fav = useFavoriteActions();
  const opening = useOpening(nav);
  const ops = useFileOps(loading, nav, drops.transfers, undo.record);
  const search = useSearch(nav);
  // The desktop's icons for the rows, kept for the window's life.
  const [icons] = useState(() => new FileIcons(api, iconSize(window.devicePixelRatio || 1)));
  const preview = usePreview();
  const listExport = useListExport(icons, ops.sizesHere);
  // The desktop's context menu and the lock-state checks of the folder on screen.
  const lock = useLockChecks();
  const shell = useShellCommands(lock.recheck);
  const menus = useMenus(nav, settingsActions, fav, ops, opening, search.show, listExport.exportList, { shell, lock });
  useShortcuts(nav, opening, ops, search, undo, trashShown, help, preview);
  useDropZone(drops.here, (t) => (drops.dropTarget.current = t));

  const loadingTab = (id: number) => state.listings[id]?.listing.kind === 'loading';
  // After a toolbar button or a tab the rows take the keyboard again, so the arrows keep working.
  const thenList =
    <A extends unknown[]>(act: (...a: A) => void) =>
    (...a: A) => {
      act(...a);
      refs.list.current?.focus();
    };

  return (
    <div class="app">
      <TabStrip
        state={tabs}
        loading={loadingTab}
        onSelect={thenList((id: number) => dispatch({ type: 'tabs', change: (t) => selectTab(t, id) }))}
        onClose={nav.closeTabById}
        onNew={nav.newTab}
        onMenu={menus.onTabMenu}
      />
      <div ref={refs.toolbar}>
        <Toolbar
          path={path}
          canBack={canGoBack(tab)}
          canForward={canGoForward(tab)}
          canUp={!!nav.parentOfCurrent()}
          showLabels={settings?.bar_label === 'full'}
          isFavorite={!!path && favoriteIndex(favorites, path, samePath) >= 0}
          address={refs.address}
          onBack={thenList(() => nav.historyMove(goBack))}
          onForward={thenList(() => nav.historyMove(goForward))}
          onHistoryMenu={menus.onHistoryMenu}
          onUp={thenList(nav.goUp)}
          onRefresh={thenList(nav.refresh)}
          onAddressSubmit={(text) => nav.openTyped(text, (p) => void opening.launcher.openFiles([p]))}
          onCrumb={nav.openCrumb}
          onAddressLeave={() => refs.list.current?.focus()}
          onAddFavorite={menus.favoriteButton}
          onMore={menus.onMore}
          onSearch={search.show}
          onHelp={() => (helpShown ? help.close() : help.show())}
          helpShown={helpShown}
          previewShown={preview.on}
          onPreview={thenList(preview.toggle)}
          searching={search.open}
          commands={ops.commandState}
          onCommand={thenList(ops.runCommand)}
        />
      </div>
      <div class="main">
        <div
          class="sidebar-wrap"
          ref={refs.sidebar}
          tabIndex={-1}
          inert={helpShown}
          style={{ width: `${prefs.sidebarWidth}px` }}
        >
          <Sidebar
            favorites={favorites}
            recent={state.recent}
            drives={settings?.drives ?? []}
            places={places.folders}
            driveSpace={places.drives}
            trashShown={trashShown}
            onOpenTrash={() => setTrashShown(true)}
            current={path}
            collapsed={prefs.collapsed}
            onToggle={(id) => dispatch({ type: 'sectionToggled', id })}
            onOpen={(p, how) => {
              if (how === 'here') setTrashShown(false);
              nav.openFromPane(p, how);
            }}
            onAddFavorite={() => fav.addFavorite()}
            onRenameFavorite={fav.renameFavorite}
            onRemoveFavorite={fav.removeFavorite}
            onRemoveRecent={fav.removeRecent}
            onClearRecent={fav.clearRecent}
            onItemMenu={menus.onPaneMenu}
          />
        </div>
        <Splitter />
        <div class="content">
          {state.connError && (
            <div class="banner error" role="alert">
              <span>プログラムから設定を読み込めませんでした：{state.connError}</span>
              <button class="btn" onClick={() => settingsActions.startUp()}>
                再試行
              </button>
            </div>
          )}
          {settings?.ini_problem && (
            <SettingsBar
              problem={settings.ini_problem}
              reloading={state.reloading}
              onOpenFile={() => void opening.launcher.ini(settings.ini)}
              onReload={settingsActions.reloadSettings}
            />
          )}
          <div class="list-under" inert={search.open || trashShown || helpShown}>
            <FileList
              folder={path}
              icons={icons}
              folderKey={`${tab?.id ?? 0}:${path}`}
              listing={listing}
              reveal={reveal && samePath(reveal.path, path) ? reveal.req : null}
              cut={ops.cutHere}
              dirSizes={ops.sizesHere}
              locks={lock.marks}
              renaming={renaming && samePath(renaming.folder, path) ? renaming.name : null}
              onRenameEnd={ops.finishRename}
              sort={prefs.sort}
              listRef={refs.list}
              onSort={(key) => dispatch({ type: 'sortBy', key })}
              onHeaderMenu={(x, y, items) =>
                dispatch({ type: 'menu', menu: { x, y, items, returnFocus: refs.list.current } })
              }
              onOpen={opening.openItem}
              onRetry={nav.refresh}
              onMenu={menus.onListMenu}
              onSelection={(selection) => dispatch({ type: 'selection', selection })}
              onDragOut={opening.dragOut}
              quiet={menu !== null}
            />
          </div>
          {search.open && <SearchPanel search={search} />}
          {trashShown && <TrashView loading={loading} askSameNames={drops.askSameNames} />}
        </div>
        {preview.on && !trashShown && (
          <>
            <Splitter pane={preview.pane} />
            <PreviewPane preview={preview} />
          </>
        )}
        {helpMade && <HelpScreen shown={helpShown} onClose={help.close} />}
      </div>
      <StatusBar
        summary={listSummary(listing)}
        selection={selectionText(state.selection)}
        message={state.message}
        lock={lock.summary}
        lockError={lock.error}
        onLockCheck={lock.available && lock.mode === 'manual' ? lock.checkFolder : undefined}
        lockRunning={lock.running}
        version={settings?.version ?? ''}
        onReload={settingsActions.reloadSettings}
        reloading={state.reloading}
      />
      {menu && (
        <Menu
          request={menu}
          onClose={(restore) => {
            const back = menu.returnFocus;
            dispatch({ type: 'menu', menu: null });
            if (restore && back?.isConnected) back.focus();
            // Closed by a click elsewhere: a control clicked keeps the keyboard;
            // a click on nothing that takes it leaves it nowhere (the menu's item
            // is gone), and the list takes it.
            else if (!restore)
              window.setTimeout(() => {
                const at = document.activeElement;
                if (!at || at === document.body) refs.list.current?.focus();
              }, 0);
          }}
        />
      )}
      {settingsActions.schemeShown && <ThemePanel onClose={settingsActions.hideScheme} />}
      {/* Progress of long file work: floats over the window, which stays usable. */}
      <ProgressDialogs />
      {dialog && (
        <Dialog
          request={dialog}
          onClose={() => {
            dispatch({ type: 'dialog', dialog: null });
            window.setTimeout(() => refs.list.current?.focus(), 0);
          }}
        />
      )}
    </div>
  );
}
