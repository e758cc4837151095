import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Api, DirItem, Place, Settings } from '../bridge/api';
import { errorText } from '../bridge/client';
import { setPageHandlers } from '../host';
import { folderName, joinPath, normalizePath, resolveTyped, samePath } from '../lib/paths';
import { storage } from '../lib/storage';
import { favoriteIndex } from '../state/favorites';
import type { InternalClipboard } from '../state/fileops';
import { planDrop, type DropTarget } from '../state/transfer';
import { formatSize, listingFromAnswer, listingFromError, type Listing, type SortKey } from '../state/listing';
import { autoRefreshAllowed, LoadTracker } from '../state/loads';
import { PREFS_KEY, readPrefs, type Prefs } from '../state/prefs';
import {
  activeTab,
  canGoBack,
  canGoForward,
  currentPath,
  ensureTab,
  goBack,
  goForward,
  restoreTabs,
  selectTab,
  serializeTabs,
  STORAGE_KEY,
  type TabsState,
} from '../state/tabs';
import { Dialog, type DialogRequest } from './Dialog';
import { useDropZone } from './dropZone';
import { favoriteActions } from './favoriteActions';
import { appMenus } from './menus';
import { createTransfers, type TransferDeps } from './transfers';
import { useFileOps, type Renaming } from './useFileOps';
import { startOf, useNavigation, type TabListing } from './useNavigation';
import { useOpening } from './useOpening';
import { useShortcuts } from './useShortcuts';
import { FileList, type ListSelection, type RevealRequest } from './FileList';
import { Menu, type MenuRequest } from './Menu';
import { Sidebar } from './Sidebar';
import { StatusBar, type StatusMessage } from './StatusBar';
import { TabStrip } from './TabStrip';
import { Toolbar, type AddressControl } from './Toolbar';

const THEMES = new Set(['white']);

export function App({ api }: { api: Api }) {
  const [settings, setSettings] = useState<Settings | null>(null);
  const [connError, setConnError] = useState<string | null>(null);
  const [favorites, setFavorites] = useState<Place[]>([]);
  const [recent, setRecent] = useState<string[]>([]);
  const [tabs, setTabs] = useState<TabsState>(() => restoreTabs(storage.get(STORAGE_KEY)));
  const [listings, setListings] = useState<Record<number, TabListing>>({});
  const [prefs, setPrefs] = useState<Prefs>(() => readPrefs(storage.get(PREFS_KEY)));
  const [showHidden, setShowHidden] = useState(false);
  const [menu, setMenu] = useState<MenuRequest | null>(null);
  const [dialog, setDialog] = useState<DialogRequest | null>(null);
  const [message, setMessage] = useState<StatusMessage | null>(null);
  const [selection, setSelection] = useState<ListSelection>({ count: 0, bytes: 0, files: 0, items: [], focused: null });
  const [clip, setClip] = useState<InternalClipboard | null>(null);
  const clipRef = useRef(clip);
  clipRef.current = clip;
  const [renaming, setRenaming] = useState<Renaming | null>(null);
  const [revealReq, setRevealReq] = useState<{ path: string; req: RevealRequest } | null>(null);
  // Folder sizes worked out on request, by full path.
  const [dirSizes, setDirSizes] = useState<Map<string, string>>(() => new Map());
  const [reloading, setReloading] = useState(false);

  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const favoritesRef = useRef(favorites);
  favoritesRef.current = favorites;
  const showHiddenRef = useRef(showHidden);
  showHiddenRef.current = showHidden;
  const loads = useRef(new LoadTracker()).current;
  const tabsRef = useRef(tabs);
  tabsRef.current = tabs;
  const blockers = useRef({ dialog: false, renaming: false });
  const dialogRef = useRef<DialogRequest | null>(null);
  dialogRef.current = dialog;
  const dialogWaiters = useRef<(() => void)[]>([]);
  // The folder row files were last dropped on, for the program's qxDropIn that follows.
  const dropTarget = useRef<DropTarget | null>(null);
  const pathRef = useRef('');
  // Copy, paste and drops get their collaborators afresh from each render
  // through this ref, so a long transfer never acts on a stale folder.
  const transferDeps = useRef<TransferDeps | null>(null);
  const [transfers] = useState(() => createTransfers(() => transferDeps.current!));
  const revealSeq = useRef(0);
  // Folders the user went to; each is reported to the recent list once it opened.
  const toReport = useRef(new Set<string>());
  const messageSeq = useRef(0);
  const address = useRef<AddressControl>({}).current;
  const sidebarRef = useRef<HTMLDivElement>(null);
  const listRef = useRef<HTMLDivElement | null>(null);
  const toolbarRef = useRef<HTMLDivElement>(null);

  const tab = activeTab(tabs);
  const path = currentPath(tab);
  pathRef.current = path;
  const tabListing = tab ? listings[tab.id] : undefined;
  const listing = tabListing && samePath(tabListing.req, path) ? tabListing.listing : null;

  const say = useCallback((text: string, tone: StatusMessage['tone'] = 'info') => {
    setMessage({ text, tone, seq: ++messageSeq.current });
  }, []);

  useEffect(() => {
    if (!message) return;
    const t = window.setTimeout(() => setMessage(null), message.tone === 'error' ? 12000 : 5000);
    return () => window.clearTimeout(t);
  }, [message]);

  useEffect(() => storage.set(STORAGE_KEY, serializeTabs(tabs)), [tabs]);
  useEffect(() => storage.set(PREFS_KEY, JSON.stringify(prefs)), [prefs]);

  useEffect(() => {
    document.title = path ? `${folderName(path)} - ゼルモ` : 'ゼルモ';
  }, [path]);

  // ---- program data -------------------------------------------------------

  const refreshRecent = useCallback(() => {
    api.recentList().then(setRecent, (e) => api.jslog(`recent_list: ${errorText(e)}`).catch(() => {}));
  }, [api]);

  const reportRecent = useCallback(
    (p: string) => {
      api
        .recentAdd(p)
        .then(() => refreshRecent())
        .catch((e) => api.jslog(`recent_add: ${errorText(e)}`).catch(() => {}));
    },
    [api, refreshRecent],
  );

  const applySettings = useCallback((s: Settings) => {
    setSettings(s);
    settingsRef.current = s;
    setFavorites(s.favorites);
    setShowHidden(s.show_hidden);
    showHiddenRef.current = s.show_hidden;
    document.documentElement.dataset.theme = THEMES.has(s.theme) ? s.theme : 'white';
    setConnError(null);
  }, []);

  const load = useCallback(
    async (tabId: number, p: string, silent = false) => {
      const ticket = loads.begin(tabId);
      if (!silent) setListings((m) => ({ ...m, [tabId]: { req: p, listing: { kind: 'loading', path: p } } }));
      let l: Listing;
      try {
        l = listingFromAnswer(p, await api.listDir(p, showHiddenRef.current));
      } catch (e) {
        l = listingFromError(p, e);
      }
      if (!loads.finish(ticket)) return;
      setListings((m) => {
        const old = m[tabId];
        // A background refresh that fails keeps the list the user is looking at.
        if (silent && l.kind !== 'ok' && old?.listing.kind === 'ok' && samePath(old.req, p)) return m;
        return { ...m, [tabId]: { req: p, listing: l } };
      });
      const key = normalizePath(p);
      if ((l.kind === 'ok' || l.kind === 'unavailable') && toReport.current.delete(key)) reportRecent(p);
    },
    [api, reportRecent],
  );

  // ---- navigation ---------------------------------------------------------

  const { refresh, openHere, openInNewTab, openFromPane, historyMove, parentOfCurrent, revealIn, goUp, newTab, closeTabById } =
    useNavigation({
      tab,
      path,
      listing,
      setTabs,
      setListings,
      settingsRef,
      load,
      loads,
      toReport,
      setRevealReq,
      revealSeq,
    });

  // Load what the shown tab points at, once settings (show_hidden) are known.
  useEffect(() => {
    if (!tab || !path || !settings) return;
    const held = listings[tab.id];
    if (held && samePath(held.req, path)) return;
    load(tab.id, path);
  }, [tab?.id, path, settings]);

  // Optional periodic refresh of the shown folder. It waits while the user is
  // in a dialog or typing a new name, and while the last read is still out.
  blockers.current = { dialog: dialog !== null || menu !== null, renaming: renaming !== null };
  const autoSec = settings?.auto_refresh_sec ?? 0;
  useEffect(() => {
    if (!autoSec || !tab || !path || listing?.kind !== 'ok') return;
    const id = tab.id;
    const t = window.setInterval(() => {
      const gate = {
        busy: loads.busy(id),
        dialogOpen: blockers.current.dialog,
        renaming: blockers.current.renaming,
        visible: document.visibilityState === 'visible',
      };
      if (autoRefreshAllowed(gate)) load(id, path, true);
    }, autoSec * 1000);
    return () => window.clearInterval(t);
  }, [autoSec, tab?.id, path, listing?.kind]);

  // ---- start-up -----------------------------------------------------------

  const startUp = useCallback(async () => {
    try {
      const s = await api.getSettings();
      applySettings(s);
      refreshRecent();
    } catch (e) {
      setConnError(errorText(e));
      api.jslog(`get_settings: ${errorText(e)}`).catch(() => {});
    }
    // Calls that arrived before the settings are handled now, before the
    // window gets its own start tab, so that they take its place.
    setPageHandlers({
      open: (p) => {
        const target = p || startOf(settingsRef.current);
        if (target) openInNewTab(target, true, true);
      },
      dropIn: (paths, inner) => {
        const plan = planDrop(paths, inner, pathRef.current, dropTarget.current, Date.now());
        dropTarget.current = null;
        if (plan) void transfers.drop(plan);
      },
    });
    setTabs((t) => {
      const start = startOf(settingsRef.current);
      return start ? ensureTab(t, normalizePath(start)) : t;
    });
  }, [api]);

  useEffect(() => {
    startUp();
    window.setTimeout(() => listRef.current?.focus(), 0);
  }, []);

  const reloadSettings = async () => {
    setReloading(true);
    try {
      const s = await api.getSettings();
      const hiddenChanged = s.show_hidden !== showHiddenRef.current;
      applySettings(s);
      refreshRecent();
      const start = startOf(s);
      if (start) setTabs((t) => ensureTab(t, normalizePath(start)));
      if (hiddenChanged) refresh();
      say('設定を読み直しました', 'ok');
    } catch (e) {
      say(`設定を読み直せませんでした：${errorText(e)}`, 'error');
    } finally {
      setReloading(false);
    }
  };

  // ---- favourites and recent folders --------------------------------------

  const fav = favoriteActions({ api, path, favorites, favoritesRef, setFavorites, setRecent, setDialog, say });

  // ---- file operations ----------------------------------------------------

  const failed = (title: string, message: string) => setDialog({ kind: 'alert', tone: 'warning', title, message });

  const opening = useOpening({
    api,
    path,
    tools: settings?.tools ?? [],
    say,
    alert: failed,
    setDialog,
    openHere,
    openInNewTab,
  });
  const ops = useFileOps({
    api,
    path,
    listing,
    selection,
    renaming,
    setRenaming,
    clip,
    dirSizes,
    setDirSizes,
    transfers,
    tabsRef,
    load,
    reveal: revealIn,
    setDialog,
    say,
    failed,
    listRef,
  });

  transferDeps.current = {
    api,
    internal: () => clipRef.current,
    setInternal: (c) => {
      clipRef.current = c;
      setClip(c);
    },
    ask: (clashes, verb) => ops.askSameNames(clashes, verb),
    dialogFree: () =>
      dialogRef.current === null ? Promise.resolve() : new Promise<void>((ok) => dialogWaiters.current.push(ok)),
    dialogOpen: () => dialogRef.current !== null,
    reload: (folders) => {
      const unique = folders.filter((f, i) => folders.findIndex((g) => samePath(g, f)) === i);
      return Promise.all(unique.map(ops.reloadFolder));
    },
    reveal: revealIn,
    say,
    failed,
    log: (msg) => void api.jslog(msg).catch(() => {}),
  };

  const toggleHidden = () => {
    const next = !showHiddenRef.current;
    showHiddenRef.current = next;
    setShowHidden(next);
    refresh();
    say(next ? '隠しファイルを表示します' : '隠しファイルを表示しません');
  };

  // ---- menus and keyboard -------------------------------------------------

  const isFavorite = !!path && favoriteIndex(favorites, path, samePath) >= 0;

  const menus = appMenus({
    path,
    tab,
    tabs,
    listing,
    selection,
    settings,
    settingsRef,
    favorites,
    recent,
    showHidden,
    toolbarRef,
    setMenu,
    setDialog,
    say,
    openHere,
    openInNewTab,
    newTab,
    closeTabById,
    historyMove,
    refresh,
    toggleHidden,
    reloadSettings,
    fav,
    ops,
    opening,
  });

  useShortcuts({
    tab,
    tabs,
    setTabs,
    selection,
    dialog,
    renaming,
    menu,
    setMenu,
    address,
    sidebarRef,
    toolbarRef,
    listRef,
    newTab,
    closeTabById,
    refresh,
    goUp,
    historyMove,
    launchActions: opening.launchActions,
    ops,
  });

  useDropZone(
    () => pathRef.current,
    (t) => (dropTarget.current = t),
  );

  useEffect(() => {
    if (dialog === null) for (const ok of dialogWaiters.current.splice(0)) ok();
  }, [dialog]);

  // ---- sidebar splitter ---------------------------------------------------

  const startResize = (e: PointerEvent) => {
    const el = e.currentTarget as HTMLElement;
    el.setPointerCapture(e.pointerId);
    const x0 = e.clientX;
    const w0 = prefs.sidebarWidth;
    const move = (m: PointerEvent) => {
      const w = Math.min(480, Math.max(160, w0 + m.clientX - x0));
      setPrefs((p) => ({ ...p, sidebarWidth: w }));
    };
    const up = () => {
      el.removeEventListener('pointermove', move);
      el.removeEventListener('pointerup', up);
    };
    el.addEventListener('pointermove', move);
    el.addEventListener('pointerup', up);
  };

  // ---- rendering ----------------------------------------------------------

  const onSort = (key: SortKey) =>
    setPrefs((p) => ({ ...p, sort: { key, desc: p.sort.key === key ? !p.sort.desc : false } }));

  const onOpenItem = (item: DirItem, newTabWanted: boolean) => {
    if (!path) return;
    const full = joinPath(path, item.name);
    if (item.dir && newTabWanted) openInNewTab(full, settingsRef.current?.middle_front ?? false);
    // Enter on a row of a larger selection opens all of it, as in Explorer.
    else if (selection.items.length > 1 && selection.items.some((s) => s.name === item.name)) opening.openPicked(selection.items);
    else opening.openPicked([item]);
  };

  const summary = useMemo(() => {
    if (!listing) return '';
    if (listing.kind === 'loading') return '読み込んでいます…';
    if (listing.kind === 'ok') return `${listing.items.length.toLocaleString('ja-JP')} 個の項目`;
    return '';
  }, [listing]);

  const selText =
    selection.count > 0
      ? `${selection.count.toLocaleString('ja-JP')} 個の項目を選択${selection.files > 0 ? `  ${formatSize(selection.bytes)}` : ''}`
      : '';

  const loadingTab = (id: number) => {
    const l = listings[id];
    return !!l && l.listing.kind === 'loading';
  };

  return (
    <div class="app">
      <TabStrip
        state={tabs}
        loading={loadingTab}
        onSelect={(id) => setTabs((t) => selectTab(t, id))}
        onClose={closeTabById}
        onNew={newTab}
        onMenu={menus.onTabMenu}
      />
      <div ref={toolbarRef}>
        <Toolbar
          path={path}
          canBack={canGoBack(tab)}
          canForward={canGoForward(tab)}
          canUp={!!parentOfCurrent()}
          showLabels={settings?.bar_label === 'full'}
          isFavorite={isFavorite}
          address={address}
          onBack={() => historyMove(goBack)}
          onForward={() => historyMove(goForward)}
          onHistoryMenu={menus.onHistoryMenu}
          onUp={goUp}
          onRefresh={refresh}
          onAddressSubmit={(text) => {
            const target = resolveTyped(text, path, settings?.home ?? '');
            if (!target) {
              say('開くフォルダーのパスを入力してください', 'error');
              return false;
            }
            openHere(target);
            return true;
          }}
          onCrumb={(p, inNewTab) => (inNewTab ? openInNewTab(p, settingsRef.current?.middle_front ?? false) : openHere(p))}
          onAddressLeave={() => listRef.current?.focus()}
          onAddFavorite={menus.favoriteButton}
          onMore={menus.onMore}
          commands={ops.commandState}
          onCommand={ops.runCommand}
        />
      </div>
      <div class="main">
        <div class="sidebar-wrap" ref={sidebarRef} tabIndex={-1} style={{ width: `${prefs.sidebarWidth}px` }}>
          <Sidebar
            favorites={favorites}
            recent={recent}
            drives={settings?.drives ?? []}
            current={path}
            collapsed={prefs.collapsed}
            onToggle={(id) =>
              setPrefs((p) => ({ ...p, collapsed: { ...p.collapsed, [id]: !p.collapsed[id] } }))
            }
            onOpen={openFromPane}
            onAddFavorite={() => fav.addFavorite()}
            onRenameFavorite={fav.renameFavorite}
            onRemoveFavorite={fav.removeFavorite}
            onRemoveRecent={fav.removeRecent}
            onClearRecent={fav.clearRecent}
            onItemMenu={menus.onPaneMenu}
          />
        </div>
        <div
          class="splitter"
          role="separator"
          aria-orientation="vertical"
          aria-label="ナビゲーション ウィンドウの幅"
          onPointerDown={startResize}
        />
        <div class="content">
          {connError && (
            <div class="banner error" role="alert">
              <span>プログラムから設定を読み込めませんでした：{connError}</span>
              <button class="btn" onClick={() => startUp()}>
                再試行
              </button>
            </div>
          )}
          <FileList
            folderKey={`${tab?.id ?? 0}:${path}`}
            listing={listing}
            reveal={revealReq && samePath(revealReq.path, path) ? revealReq.req : null}
            cut={ops.cutHere}
            dirSizes={ops.sizesHere}
            renaming={renaming && samePath(renaming.folder, path) ? renaming.name : null}
            onRenameEnd={ops.finishRename}
            sort={prefs.sort}
            listRef={listRef}
            onSort={onSort}
            onOpen={onOpenItem}
            onRetry={refresh}
            onMenu={menus.onListMenu}
            onSelection={setSelection}
            onDragOut={opening.dragOut}
            quiet={menu !== null}
          />
        </div>
      </div>
      <StatusBar
        summary={summary}
        selection={selText}
        message={message}
        version={settings?.version ?? ''}
        onReload={reloadSettings}
        reloading={reloading}
      />
      {menu && (
        <Menu
          request={menu}
          onClose={(restore) => {
            const back = menu.returnFocus;
            setMenu(null);
            if (restore && back?.isConnected) back.focus();
          }}
        />
      )}
      {dialog && (
        <Dialog
          request={dialog}
          onClose={() => {
            setDialog(null);
            window.setTimeout(() => listRef.current?.focus(), 0);
          }}
        />
      )}
    </div>
  );
}
