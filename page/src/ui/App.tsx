import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Api, DirItem, Place, Settings } from '../bridge/api';
import { errorText } from '../bridge/client';
import { setPageHandlers } from '../host';
import { copyText } from '../lib/clipboard';
import { folderName, joinPath, normalizePath, parentPath, resolveTyped, samePath } from '../lib/paths';
import { storage } from '../lib/storage';
import { applyFavoriteAnswer, applyFavoriteFailure, favoriteIndex } from '../state/favorites';
import {
  cutNamesIn,
  deleteQuestion,
  nameProblem,
  newFolderName,
  pathsOf,
  toFolderSize,
  windowsStyle,
  type InternalClipboard,
  type SameName,
} from '../state/fileops';
import { planDrop, type DropTarget } from '../state/transfer';
import { formatSize, listingFromAnswer, listingFromError, type Listing, type SortKey } from '../state/listing';
import { autoRefreshAllowed, LoadTracker } from '../state/loads';
import { PREFS_KEY, readPrefs, type Prefs } from '../state/prefs';
import {
  activeTab,
  canGoBack,
  canGoForward,
  closeTab,
  currentPath,
  cycleTab,
  ensureTab,
  goBack,
  goForward,
  goTo,
  navigate,
  openTab,
  restoreTabs,
  selectTab,
  serializeTabs,
  STORAGE_KEY,
  type TabsState,
} from '../state/tabs';
import { Dialog, type DialogRequest } from './Dialog';
import { useDropZone } from './dropZone';
import { folderItems, iniItem, openItems } from './launchMenu';
import { createTransfers, type TransferDeps } from './transfers';
import { useOpening } from './useOpening';
import { FileList, type ListSelection, type RevealRequest } from './FileList';
import {
  IconCopy,
  IconCut,
  IconEye,
  IconFolder,
  IconInfo,
  IconNewFolder,
  IconPaste,
  IconPencil,
  IconPlus,
  IconRefresh,
  IconRename,
  IconSettings,
  IconSize,
  IconStar,
  IconTrash,
} from './icons';
import { Menu, menuBelow, type MenuItem, type MenuRequest } from './Menu';
import { focusSidebar, Sidebar, type OpenHow, type SectionId } from './Sidebar';
import { StatusBar, type StatusMessage } from './StatusBar';
import { TabStrip } from './TabStrip';
import { Toolbar, type AddressControl, type ListCommand } from './Toolbar';

const THEMES = new Set(['white']);

interface TabListing {
  /** The path that was asked for; the answer may spell it differently. */
  req: string;
  listing: Listing;
}

function startOf(s: Settings | null): string {
  if (!s) return '';
  return s.start || s.home || s.drives[0]?.path || '';
}

function isTextField(el: EventTarget | null): boolean {
  if (!(el instanceof HTMLElement)) return false;
  return el.tagName === 'INPUT' || el.tagName === 'TEXTAREA' || el.isContentEditable;
}

export function App({ api }: { api: Api; loopback: boolean }) {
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
  const [renaming, setRenaming] = useState<{ folder: string; name: string } | null>(null);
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
  // Both get their collaborators afresh from each render through these refs.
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

  const markVisit = (p: string) => toReport.current.add(normalizePath(p));

  const refresh = useCallback(() => {
    if (tab && path) load(tab.id, path);
  }, [tab?.id, path, load]);

  const openHere = useCallback(
    (target: string) => {
      const p = normalizePath(target);
      if (tab && samePath(p, path)) {
        refresh();
        return;
      }
      markVisit(p);
      setTabs((t) => (t.tabs.length === 0 ? openTab(t, p) : navigate(t, t.active, p)));
    },
    [tab?.id, path, refresh],
  );

  const openInNewTab = useCallback((target: string, activate = true, fromProgram = false) => {
    const p = normalizePath(target);
    markVisit(p);
    setTabs((t) => openTab(t, p, { activate, replacePlaceholder: fromProgram }));
  }, []);

  const openFromPane = useCallback(
    (p: string, how: OpenHow) => {
      if (how === 'here') openHere(p);
      else openInNewTab(p, settingsRef.current?.middle_front ?? false);
    },
    [openHere, openInNewTab],
  );

  const historyMove = useCallback(
    (fn: (t: TabsState, id: number) => TabsState) => {
      setTabs((t) => {
        const next = fn(t, t.active);
        const p = currentPath(activeTab(next));
        if (next !== t && p) markVisit(p);
        return next;
      });
    },
    [],
  );

  const parentOfCurrent = (): string | null => {
    if (!path) return null;
    if (listing?.kind === 'ok' && listing.parent) return listing.parent;
    return parentPath(path);
  };

  /** Selects these names in folder p once they show up there. */
  const revealIn = (p: string, names: string[]) =>
    setRevealReq({ path: normalizePath(p), req: { names, seq: ++revealSeq.current } });

  // Going up selects the folder we came from, as Explorer does.
  const goUp = () => {
    const parent = parentOfCurrent();
    if (!parent) return;
    revealIn(parent, [folderName(path)]);
    openHere(parent);
  };

  const newTab = () => {
    const start = startOf(settingsRef.current);
    if (start) openInNewTab(start);
  };

  const closeTabById = (id: number) => {
    setTabs((t) => closeTab(t, id, startOf(settingsRef.current)));
    loads.forget(id);
    setListings((m) => {
      const { [id]: _gone, ...rest } = m;
      return rest;
    });
  };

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

  const applyFavorites = (answer: unknown, done: string, failTitle: string) => {
    const u = applyFavoriteAnswer(favoritesRef.current, answer);
    setFavorites(u.favorites);
    if (u.error !== null) setDialog({ kind: 'alert', tone: 'warning', title: failTitle, message: u.error });
    else say(done, 'ok');
  };

  const favoriteFailed = (failTitle: string) => (e: unknown) => {
    const u = applyFavoriteFailure(favoritesRef.current, e);
    setDialog({ kind: 'alert', tone: 'warning', title: failTitle, message: u.error ?? '' });
  };

  const addFavorite = (target: string = path) => {
    if (!target) return;
    const existing = favoriteIndex(favorites, target, samePath);
    setDialog({
      kind: 'prompt',
      title: 'お気に入りに追加',
      message: existing >= 0 ? `${target}\n（このフォルダーは「${favorites[existing].name}」として登録済みです）` : target,
      label: '表示する名前',
      value: folderName(target),
      okLabel: '追加',
      onOk: (name) => {
        const fail = 'お気に入りに追加できませんでした';
        api
          .addFavorite(name, target)
          .then((a) => applyFavorites(a, `「${name}」をお気に入りに追加しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const renameFavorite = (idx: number) => {
    const f = favorites[idx];
    if (!f) return;
    setDialog({
      kind: 'prompt',
      title: 'お気に入りの名前の変更',
      message: f.path,
      label: '新しい名前',
      value: f.name,
      okLabel: '変更',
      onOk: (name) => {
        if (name === f.name) return;
        const fail = 'お気に入りの名前を変更できませんでした';
        api
          .renameFavorite(idx, f.path, name)
          .then((a) => applyFavorites(a, `名前を「${name}」に変更しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const removeFavorite = (idx: number) => {
    const f = favorites[idx];
    if (!f) return;
    setDialog({
      kind: 'confirm',
      title: 'お気に入りから削除',
      message: `「${f.name}」をお気に入りから削除しますか？\n${f.path}\n\nフォルダー自体は削除されません。`,
      okLabel: '削除',
      danger: true,
      onOk: () => {
        const fail = 'お気に入りから削除できませんでした';
        api
          .removeFavorite(idx, f.path)
          .then((a) => applyFavorites(a, `「${f.name}」をお気に入りから削除しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const removeRecent = (p: string) => {
    api.recentRemove(p).then(
      (list) => {
        setRecent(list);
        say('履歴から削除しました', 'ok');
      },
      (e) => say(`履歴から削除できませんでした：${errorText(e)}`, 'error'),
    );
  };

  const clearRecent = () => {
    setDialog({
      kind: 'confirm',
      title: '履歴を消去',
      message: '最近使ったフォルダの履歴をすべて消去しますか？',
      okLabel: '消去',
      danger: true,
      onOk: () => {
        api.recentClear().then(
          (list) => {
            setRecent(list);
            say('最近使ったフォルダの履歴を消去しました', 'ok');
          },
          (e) => say(`履歴を消去できませんでした：${errorText(e)}`, 'error'),
        );
      },
    });
  };

  const copyPaths = async (paths: string[]) => {
    if (paths.length === 0) return;
    const ok = await copyText(paths.join('\n'));
    if (ok) say(paths.length === 1 ? 'パスをコピーしました' : `${paths.length} 個のパスをコピーしました`, 'ok');
    else say('クリップボードにコピーできませんでした', 'error');
  };

  // ---- file operations ----------------------------------------------------

  /** Reads again every tab that shows folder p, keeping their lists on screen meanwhile. */
  const reloadFolder = (p: string) => {
    const jobs: Promise<void>[] = [];
    for (const t of tabsRef.current.tabs) {
      const cur = currentPath(t);
      if (cur && samePath(cur, p)) jobs.push(load(t.id, cur, true));
    }
    return Promise.all(jobs);
  };

  const okListing = listing?.kind === 'ok' ? listing : null;
  const selectedNames = () => selection.items.map((i) => i.name);
  const failed = (title: string, message: string) => setDialog({ kind: 'alert', tone: 'warning', title, message });

  transferDeps.current = {
    api,
    internal: () => clipRef.current,
    setInternal: (c) => {
      clipRef.current = c;
      setClip(c);
    },
    ask: (clashes, verb) => askSameNames(clashes, verb),
    dialogFree: () =>
      dialogRef.current === null ? Promise.resolve() : new Promise<void>((ok) => dialogWaiters.current.push(ok)),
    dialogOpen: () => dialogRef.current !== null,
    reload: (folders) => {
      const unique = folders.filter((f, i) => folders.findIndex((g) => samePath(g, f)) === i);
      return Promise.all(unique.map(reloadFolder));
    },
    reveal: revealIn,
    say,
    failed,
    log: (msg) => void api.jslog(msg).catch(() => {}),
  };
  const { launcher, openPicked, launchActions, entriesFor, dragOut } = useOpening({
    api,
    path,
    tools: settings?.tools ?? [],
    say,
    alert: failed,
    setDialog,
    openHere,
    openInNewTab,
  });

  const newFolder = async () => {
    if (!okListing || !path) return;
    const folder = path;
    const name = newFolderName(
      okListing.items.map((i) => i.name),
      windowsStyle(folder),
    );
    let answer: string;
    try {
      answer = await api.makeFolder(folder, name);
    } catch (e) {
      answer = errorText(e);
    }
    if (answer !== '') {
      failed('フォルダーを作成できませんでした', answer);
      return;
    }
    await reloadFolder(folder);
    revealIn(folder, [name]);
    setRenaming({ folder: normalizePath(folder), name });
  };

  const startRename = () => {
    const it = selection.items.length === 1 ? selection.items[0] : null;
    if (!it || !path) return;
    setRenaming({ folder: normalizePath(path), name: it.name });
  };

  const finishRename = async (typed: string | null) => {
    const r = renaming;
    setRenaming(null);
    window.setTimeout(() => listRef.current?.focus(), 0);
    if (!r || typed === null) return;
    const name = typed.trim();
    if (name === r.name) return;
    const problem = nameProblem(name, windowsStyle(r.folder));
    if (problem) {
      failed('名前を変更できませんでした', problem);
      return;
    }
    let answer: string;
    try {
      answer = await api.rename(joinPath(r.folder, r.name), name);
    } catch (e) {
      answer = errorText(e);
    }
    if (answer !== '') {
      failed('名前を変更できませんでした', answer);
      return;
    }
    await reloadFolder(r.folder);
    revealIn(r.folder, [name]);
  };

  const deleteSelected = () => {
    if (!path || selection.items.length === 0) return;
    const folder = path;
    const names = selectedNames();
    setDialog({
      kind: 'confirm',
      title: 'ごみ箱に移動',
      message: deleteQuestion(names),
      okLabel: 'ごみ箱に移動',
      danger: true,
      onOk: async () => {
        let answer: string;
        try {
          answer = await api.delete(pathsOf(folder, names));
        } catch (e) {
          answer = errorText(e);
        }
        await reloadFolder(folder);
        if (answer !== '') failed('ごみ箱に移動できませんでした', answer);
        else say(names.length === 1 ? `「${names[0]}」をごみ箱に移動しました` : `${names.length} 個の項目をごみ箱に移動しました`, 'ok');
      },
    });
  };

  const toClipboard = (mode: 'copy' | 'move') => {
    if (!path || selection.items.length === 0) return;
    const names = selectedNames();
    const what = names.length === 1 ? `「${names[0]}」` : `${names.length} 個の項目`;
    const done = mode === 'copy' ? `${what}をコピーしました` : `${what}を切り取りました`;
    say(done);
    void transfers.toClipboard(pathsOf(path, names), mode).then((answer) => {
      // Our own copy still pastes here; only other programs cannot have it.
      if (answer !== '') say(`${done}（他のアプリには貼り付けられません：${answer}）`);
    });
  };

  const askSameNames = (clashes: string[], verb: string) =>
    new Promise<SameName | null>((resolve) =>
      setDialog({
        kind: 'choice',
        title: '同じ名前の項目があります',
        message: `${verb}先に同じ名前の項目が ${clashes.length} 個あります。どうしますか？`,
        list: clashes,
        choices: [
          { label: `番号を付けて${verb}`, value: 'rename', primary: true },
          { label: '上書き', value: 'overwrite', danger: true },
        ],
        onChoose: (v) => resolve(v === 'rename' || v === 'overwrite' ? v : null),
      }),
    );

  const pasteHere = () => {
    if (!path || !okListing) return;
    void transfers.paste(path);
  };

  const computeSize = async (target?: DirItem) => {
    if (!path) return;
    const it = target ?? (selection.items.length === 1 && selection.items[0].dir ? selection.items[0] : null);
    const full = it ? joinPath(path, it.name) : path;
    const label = it ? it.name : folderName(path);
    say(`「${label}」のサイズを計算しています…`);
    try {
      const r = toFolderSize(await api.getFolderSize(full));
      if (!r) throw new Error('サイズを読み取れませんでした。');
      const size = `${formatSize(r.size)}${r.partial ? '+' : ''}`;
      setDirSizes((m) => new Map(m).set(normalizePath(full), size));
      const extra = [
        r.cloud > 0 ? `クラウドのみ ${r.cloud.toLocaleString('ja-JP')} 個` : '',
        r.errors > 0 ? `読めなかった項目 ${r.errors.toLocaleString('ja-JP')} 個` : '',
      ].filter(Boolean);
      say(
        `「${label}」のサイズ：${formatSize(r.size)}（${r.size.toLocaleString('ja-JP')} バイト）` +
          `  ファイル ${r.files.toLocaleString('ja-JP')} 個、フォルダー ${r.dirs.toLocaleString('ja-JP')} 個` +
          (extra.length ? `、${extra.join('、')}` : '') +
          (r.partial ? '（途中まで）' : ''),
        'ok',
      );
    } catch (e) {
      say(`「${label}」のサイズを計算できませんでした：${errorText(e)}`, 'error');
    }
  };

  const runCommand = (c: ListCommand) => {
    switch (c) {
      case 'newFolder':
        return void newFolder();
      case 'cut':
        return toClipboard('move');
      case 'copy':
        return toClipboard('copy');
      case 'paste':
        return pasteHere();
      case 'rename':
        return startRename();
      case 'delete':
        return deleteSelected();
      case 'size':
        return void computeSize();
    }
  };

  const cutHere = useMemo(() => cutNamesIn(clip, path), [clip, path]);
  const sizesHere = useMemo(() => {
    const m = new Map<string, string>();
    if (!path) return m;
    for (const [full, text] of dirSizes) {
      const up = parentPath(full);
      if (up && samePath(up, path)) m.set(folderName(full), text);
    }
    return m;
  }, [dirSizes, path]);

  const commandState = {
    canCreate: !!okListing,
    hasSelection: !!okListing && selection.count > 0,
    single: !!okListing && selection.count === 1,
    canPaste: !!okListing,
    canSize: !!okListing && (selection.count === 0 || (selection.count === 1 && selection.items[0]?.dir === true)),
  };

  // ---- menus --------------------------------------------------------------

  const openMenu = (x: number, y: number, items: MenuItem[]) =>
    setMenu({ x, y, items, returnFocus: document.activeElement as HTMLElement | null });

  const isFavorite = !!path && favoriteIndex(favorites, path, samePath) >= 0;

  const favoriteButton = () => {
    const idx = favoriteIndex(favorites, path, samePath);
    if (idx < 0) {
      addFavorite();
      return;
    }
    const el = toolbarRef.current?.querySelector<HTMLElement>('.toolbtn.pressed');
    const items: MenuItem[] = [
      { label: '名前の変更…', icon: <IconPencil />, action: () => renameFavorite(idx) },
      { label: 'お気に入りから削除…', icon: <IconTrash />, action: () => removeFavorite(idx) },
    ];
    if (el) setMenu(menuBelow(el, items));
  };

  const onPaneMenu = (section: SectionId, idx: number, x: number, y: number) => {
    const openItems = (p: string): MenuItem[] => [
      { label: '開く', icon: <IconFolder />, action: () => openHere(p) },
      { label: '新しいタブで開く', icon: <IconPlus />, action: () => openInNewTab(p) },
    ];
    if (section === 'favorites') {
      const f = favorites[idx];
      if (!f) return;
      openMenu(x, y, [
        ...openItems(f.path),
        { separator: true },
        { label: '名前の変更…', icon: <IconPencil />, shortcut: 'F2', action: () => renameFavorite(idx) },
        { label: 'お気に入りから削除…', icon: <IconTrash />, shortcut: 'Delete', action: () => removeFavorite(idx) },
        { separator: true },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([f.path]) },
      ]);
    } else if (section === 'recent') {
      const p = recent[idx];
      if (!p) return;
      openMenu(x, y, [
        ...openItems(p),
        { separator: true },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => addFavorite(p) },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([p]) },
        { separator: true },
        { label: '履歴から削除', icon: <IconTrash />, shortcut: 'Delete', action: () => removeRecent(p) },
        { label: '履歴を消去…', action: clearRecent },
      ]);
    } else {
      const d = settings?.drives[idx];
      if (!d) return;
      openMenu(x, y, [
        ...openItems(d.path),
        { separator: true },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => addFavorite(d.path) },
        { label: 'パスをコピー', icon: <IconCopy />, action: () => copyPaths([d.path]) },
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
        { label: '新しいフォルダー', icon: <IconNewFolder />, shortcut: 'Ctrl+Shift+N', disabled: !okHere, action: () => void newFolder() },
        // Whether the system clipboard holds files is only known by asking; a paste with nothing says so.
        { label: '貼り付け', icon: <IconPaste />, shortcut: 'Ctrl+V', disabled: !okHere, action: pasteHere },
        { separator: true },
        ...launch,
        { separator: true },
        { label: '最新の情報に更新', icon: <IconRefresh />, shortcut: 'F5', action: refresh },
        { label: '隠しファイルを表示', icon: <IconEye />, checked: showHidden, action: toggleHidden },
        { label: 'フォルダのサイズを計算', icon: <IconSize />, disabled: !okHere, action: () => void computeSize() },
        { separator: true },
        { label: 'このフォルダーをお気に入りに追加…', icon: <IconStar />, action: () => addFavorite(path) },
        { label: 'このフォルダーのパスをコピー', icon: <IconCopy />, action: () => copyPaths([path]) },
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
    if (item.dir && selected.length <= 1) items.push({ label: '新しいタブで開く', icon: <IconPlus />, action: () => openInNewTab(full) });
    items.push(editorEntry, ...folderItems(entries, actions, false), { separator: true });
    items.push(
      { label: '切り取り', icon: <IconCut />, shortcut: 'Ctrl+X', action: () => toClipboard('move') },
      { label: 'コピー', icon: <IconCopy />, shortcut: 'Ctrl+C', action: () => toClipboard('copy') },
      { label: '貼り付け', icon: <IconPaste />, shortcut: 'Ctrl+V', disabled: !okHere, action: pasteHere },
      { separator: true },
      { label: '名前の変更', icon: <IconRename />, shortcut: 'F2', disabled: selected.length > 1, action: startRename },
      { label: '削除', icon: <IconTrash />, shortcut: 'Delete', danger: true, action: deleteSelected },
      { separator: true },
    );
    if (item.dir && selected.length <= 1) {
      items.push(
        { label: 'フォルダのサイズを計算', icon: <IconSize />, action: () => void computeSize(item) },
        { label: 'お気に入りに追加…', icon: <IconStar />, action: () => addFavorite(full) },
      );
    }
    items.push({ label: many.length > 1 ? 'パスをコピー（選択項目）' : 'パスをコピー', icon: <IconCopy />, action: () => copyPaths(many) });
    openMenu(x, y, items);
  };

  const toggleHidden = () => {
    const next = !showHiddenRef.current;
    showHiddenRef.current = next;
    setShowHidden(next);
    refresh();
    say(next ? '隠しファイルを表示します' : '隠しファイルを表示しません');
  };

  const showAbout = () => {
    const s = settingsRef.current;
    setDialog({
      kind: 'alert',
      title: 'バージョン情報',
      message: `ゼルモ ${s?.version ?? ''}\n\n設定ファイル:\n${s?.ini || '（不明）'}`,
    });
  };

  const onMore = (el: HTMLElement) =>
    setMenu(
      menuBelow(
        el,
        [
          { label: '新しいタブ', icon: <IconPlus />, shortcut: 'Ctrl+T', action: newTab },
          { label: '隠しファイルを表示', icon: <IconEye />, checked: showHidden, action: toggleHidden },
          { separator: true },
          ...folderItems(entriesFor(selection.items), launchActions(selection.items), true),
          { separator: true },
          iniItem(() => void launcher.ini(settingsRef.current?.ini ?? '')),
          { label: '設定を読み直す', icon: <IconSettings />, action: reloadSettings },
          { label: 'バージョン情報', icon: <IconInfo />, action: showAbout },
        ],
        true,
      ),
    );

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
          action: () => historyMove((t, id) => goTo(t, id, i)),
        })),
      ),
    );
  };

  // ---- keyboard -----------------------------------------------------------

  const focusRegion = (which: number) => {
    if (which === 0) focusSidebar(sidebarRef.current);
    else if (which === 1) address.focus?.();
    else listRef.current?.focus();
  };

  const currentRegion = (): number => {
    const a = document.activeElement;
    if (sidebarRef.current?.contains(a)) return 0;
    if (toolbarRef.current?.querySelector('.address')?.contains(a)) return 1;
    if (listRef.current?.contains(a)) return 2;
    return -1;
  };

  const keys = useRef<(e: KeyboardEvent) => void>(() => {});
  keys.current = (e: KeyboardEvent) => {
    if (dialog || renaming || e.isComposing || e.keyCode === 229) return; // the dialog, the rename field and input methods handle their own keys
    if (menu) {
      if (e.key === 'Escape') setMenu(null);
      return;
    }
    const ctrl = e.ctrlKey || e.metaKey;
    const inText = isTextField(e.target);
    const inList = !!listRef.current?.contains(e.target as Node) || e.target === document.body;
    let handled = true;
    if (ctrl && e.shiftKey && !e.altKey && e.code === 'KeyN') void newFolder();
    else if (inList && ctrl && e.shiftKey && !e.altKey && e.code === 'KeyE') launchActions(selection.items).editor();
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyC') toClipboard('copy');
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyX') toClipboard('move');
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyV') pasteHere();
    else if (inList && !ctrl && !e.altKey && e.key === 'Delete') deleteSelected();
    else if (inList && !ctrl && !e.altKey && e.key === 'F2') startRename();
    else if (ctrl && !e.altKey && e.key === 'Tab') setTabs((t) => cycleTab(t, e.shiftKey ? -1 : 1));
    else if (ctrl && !e.altKey && (e.key === 'PageDown' || e.key === 'PageUp'))
      setTabs((t) => cycleTab(t, e.key === 'PageDown' ? 1 : -1));
    else if (ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyT') newTab();
    else if (ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyW') tab && closeTabById(tab.id);
    else if (ctrl && !e.altKey && e.code === 'KeyL') address.focus?.();
    else if (ctrl && !e.altKey && e.code === 'KeyR') refresh();
    else if (ctrl && !e.altKey && !e.shiftKey && /^Digit[1-9]$/.test(e.code)) {
      const n = Number(e.code.slice(5));
      const target = n === 9 ? tabs.tabs[tabs.tabs.length - 1] : tabs.tabs[n - 1];
      if (target) setTabs((t) => selectTab(t, target.id));
    } else if (e.altKey && !ctrl && e.key === 'ArrowLeft') historyMove(goBack);
    else if (e.altKey && !ctrl && e.key === 'ArrowRight') historyMove(goForward);
    else if (e.altKey && !ctrl && e.key === 'ArrowUp') goUp();
    else if (e.altKey && !ctrl && e.code === 'KeyD') address.focus?.();
    else if (e.key === 'BrowserBack') historyMove(goBack);
    else if (e.key === 'BrowserForward') historyMove(goForward);
    else if (e.key === 'F5') refresh();
    else if (e.key === 'F6') {
      const at = currentRegion();
      focusRegion(((at < 0 ? (e.shiftKey ? 0 : 2) : at) + (e.shiftKey ? 2 : 1)) % 3);
    } else if (e.key === 'Backspace' && !inText && !ctrl && !e.altKey) goUp();
    else if (e.key === 'Escape' && !inText) {
      // nothing open to close; keep the key from doing anything surprising
    } else handled = false;
    if (handled) {
      e.preventDefault();
      e.stopPropagation();
    }
  };

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => keys.current(e);
    // The browser's own menu has nothing for a file manager; text fields keep theirs for cut and paste.
    const onContext = (e: MouseEvent) => {
      if (!isTextField(e.target)) e.preventDefault();
    };
    // The mouse's side buttons move through the history, as in Explorer.
    const onMouseUp = (e: MouseEvent) => {
      if (e.button === 3) historyMove(goBack);
      else if (e.button === 4) historyMove(goForward);
    };
    window.addEventListener('keydown', onKey);
    document.addEventListener('contextmenu', onContext);
    window.addEventListener('mouseup', onMouseUp);
    return () => {
      window.removeEventListener('keydown', onKey);
      document.removeEventListener('contextmenu', onContext);
      window.removeEventListener('mouseup', onMouseUp);
    };
  }, []);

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
    else if (selection.items.length > 1 && selection.items.some((s) => s.name === item.name)) openPicked(selection.items);
    else openPicked([item]);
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
        onMenu={onTabMenu}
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
          onHistoryMenu={onHistoryMenu}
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
          onAddFavorite={favoriteButton}
          onMore={onMore}
          commands={commandState}
          onCommand={runCommand}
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
            onAddFavorite={() => addFavorite()}
            onRenameFavorite={renameFavorite}
            onRemoveFavorite={removeFavorite}
            onRemoveRecent={removeRecent}
            onClearRecent={clearRecent}
            onItemMenu={onPaneMenu}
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
            cut={cutHere}
            dirSizes={sizesHere}
            renaming={renaming && samePath(renaming.folder, path) ? renaming.name : null}
            onRenameEnd={finishRename}
            sort={prefs.sort}
            listRef={listRef}
            onSort={onSort}
            onOpen={onOpenItem}
            onRetry={refresh}
            onMenu={onListMenu}
            onSelection={setSelection}
            onDragOut={dragOut}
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
