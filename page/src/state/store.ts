// The window's state in one place: the program's settings and lists, the
// tabs and what each shows, the selection, our own clipboard, the open menu
// or dialog and the status message. Every change is an action worked out by
// the pure reducer below; the components and hooks read the state from the
// window's context (ui/windowContext.ts).

import { useReducer, useRef, useState } from 'preact/hooks';
import type { LockMode, Place, Settings } from '../bridge/api';
import { normalizePath, samePath } from '../lib/paths';
import type { DialogRequest } from '../ui/Dialog';
import type { MenuRequest } from '../ui/Menu';
import type { StatusMessage } from '../ui/StatusBar';
import type { FolderSizeShown } from './exportRows';
import type { InternalClipboard } from './fileops';
import type { Listing, SortKey, TabListing } from './listing';
import type { Prefs } from './prefs';
import { NO_LIST_SELECTION, type ListSelection, type RevealRequest } from './selection';
import {
  activeTab,
  closeTab,
  currentPath,
  rememberClosed,
  reopenClosed,
  type ClosedTab,
  type Tab,
  type TabsState,
} from './tabs';

/** The entry being renamed in place. */
export interface Renaming {
  folder: string;
  name: string;
}

export interface AppState {
  settings: Settings | null;
  /** Why the settings could not be read, shown with a retry; null once they were. */
  connError: string | null;
  favorites: Place[];
  recent: string[];
  showHidden: boolean;
  /** The settings are being read again. */
  reloading: boolean;
  tabs: TabsState;
  /** Tabs closed in this session, newest first, for Ctrl+Shift+T. */
  closedTabs: ClosedTab[];
  /** What each tab shows, by tab id. */
  listings: Record<number, TabListing>;
  prefs: Prefs;
  selection: ListSelection;
  /** Our own copy of what was cut or copied last. */
  clip: InternalClipboard | null;
  renaming: Renaming | null;
  /** Names to select in a folder once they show up there. */
  reveal: { path: string; req: RevealRequest } | null;
  revealSeq: number;
  /** Folder sizes worked out on request, by full path. */
  dirSizes: Map<string, FolderSizeShown>;
  menu: MenuRequest | null;
  dialog: DialogRequest | null;
  message: StatusMessage | null;
  messageSeq: number;
}

export const SIDEBAR_MIN = 160;
export const SIDEBAR_MAX = 480;

export type Action =
  | { type: 'settingsRead'; settings: Settings }
  | { type: 'settingsFailed'; error: string }
  /** The colour scheme the user chose, stored by the program meanwhile. */
  | { type: 'schemeChanged'; theme: string; bg: string; bar: string; title_color: string }
  | { type: 'reloading'; on: boolean }
  | { type: 'favorites'; favorites: Place[] }
  | { type: 'recent'; recent: string[] }
  | { type: 'hiddenToggled' }
  /** The toolbar's buttons with their names or icons only, once the program has stored it. */
  | { type: 'barLabel'; mode: 'icon' | 'full' }
  /** When lock-state checks start, once the program has stored it. */
  | { type: 'lockMode'; mode: LockMode }
  /** Any change worked out by the functions of state/tabs. */
  | { type: 'tabs'; change: (t: TabsState) => TabsState }
  | { type: 'tabClosed'; id: number; start: string }
  | { type: 'tabReopened' }
  | { type: 'listingLoading'; tabId: number; path: string }
  /** silent: a background refresh, which keeps what is on screen when it fails. */
  | { type: 'listingRead'; tabId: number; path: string; listing: Listing; silent: boolean }
  | { type: 'selection'; selection: ListSelection }
  | { type: 'clip'; clip: InternalClipboard | null }
  | { type: 'renaming'; renaming: Renaming | null }
  | { type: 'reveal'; path: string; names: string[] }
  | { type: 'folderSized'; path: string; size: FolderSizeShown }
  | { type: 'menu'; menu: MenuRequest | null }
  | { type: 'dialog'; dialog: DialogRequest | null }
  | { type: 'say'; text: string; tone: StatusMessage['tone'] }
  | { type: 'messageExpired' }
  | { type: 'sortBy'; key: SortKey }
  | { type: 'sidebarWidth'; width: number }
  | { type: 'sectionToggled'; id: string };

export function initialState(tabs: TabsState, prefs: Prefs): AppState {
  return {
    settings: null,
    connError: null,
    favorites: [],
    recent: [],
    showHidden: false,
    reloading: false,
    tabs,
    closedTabs: [],
    listings: {},
    prefs,
    selection: NO_LIST_SELECTION,
    clip: null,
    renaming: null,
    reveal: null,
    revealSeq: 0,
    dirSizes: new Map(),
    menu: null,
    dialog: null,
    message: null,
    messageSeq: 0,
  };
}

export function reduce(s: AppState, a: Action): AppState {
  switch (a.type) {
    case 'settingsRead':
      return {
        ...s,
        settings: a.settings,
        favorites: a.settings.favorites,
        showHidden: a.settings.show_hidden,
        connError: null,
      };
    case 'settingsFailed':
      return { ...s, connError: a.error };
    case 'schemeChanged': {
      if (!s.settings) return s;
      const { theme, bg, bar, title_color } = a;
      return { ...s, settings: { ...s.settings, theme, bg, bar, title_color } };
    }
    case 'reloading':
      return { ...s, reloading: a.on };
    case 'favorites':
      return { ...s, favorites: a.favorites };
    case 'recent':
      return { ...s, recent: a.recent };
    case 'hiddenToggled':
      return { ...s, showHidden: !s.showHidden };
    case 'barLabel':
      return s.settings ? { ...s, settings: { ...s.settings, bar_label: a.mode } } : s;
    case 'lockMode':
      return s.settings ? { ...s, settings: { ...s.settings, lock_mode: a.mode } } : s;
    case 'tabs': {
      const tabs = a.change(s.tabs);
      return tabs === s.tabs ? s : { ...s, tabs };
    }
    case 'tabClosed': {
      const { [a.id]: _gone, ...rest } = s.listings;
      const closedTabs = rememberClosed(s.closedTabs, s.tabs, a.id);
      return { ...s, tabs: closeTab(s.tabs, a.id, a.start), closedTabs, listings: rest };
    }
    case 'tabReopened': {
      const { tabs, closed } = reopenClosed(s.tabs, s.closedTabs);
      return tabs === s.tabs ? s : { ...s, tabs, closedTabs: closed };
    }
    case 'listingLoading':
      return {
        ...s,
        listings: { ...s.listings, [a.tabId]: { req: a.path, listing: { kind: 'loading', path: a.path } } },
      };
    case 'listingRead': {
      const old = s.listings[a.tabId];
      // A background refresh that fails keeps the list the user is looking at.
      if (a.silent && a.listing.kind !== 'ok' && old?.listing.kind === 'ok' && samePath(old.req, a.path)) return s;
      return { ...s, listings: { ...s.listings, [a.tabId]: { req: a.path, listing: a.listing } } };
    }
    case 'selection':
      return { ...s, selection: a.selection };
    case 'clip':
      return { ...s, clip: a.clip };
    case 'renaming':
      return { ...s, renaming: a.renaming };
    case 'reveal': {
      const seq = s.revealSeq + 1;
      return { ...s, revealSeq: seq, reveal: { path: normalizePath(a.path), req: { names: a.names, seq } } };
    }
    case 'folderSized':
      return { ...s, dirSizes: new Map(s.dirSizes).set(normalizePath(a.path), a.size) };
    case 'menu':
      return { ...s, menu: a.menu };
    case 'dialog':
      return { ...s, dialog: a.dialog };
    case 'say': {
      const seq = s.messageSeq + 1;
      return { ...s, messageSeq: seq, message: { text: a.text, tone: a.tone, seq } };
    }
    case 'messageExpired':
      return { ...s, message: null };
    case 'sortBy': {
      const sort = s.prefs.sort;
      return { ...s, prefs: { ...s.prefs, sort: { key: a.key, desc: sort.key === a.key ? !sort.desc : false } } };
    }
    case 'sidebarWidth':
      return { ...s, prefs: { ...s.prefs, sidebarWidth: Math.min(SIDEBAR_MAX, Math.max(SIDEBAR_MIN, a.width)) } };
    case 'sectionToggled': {
      const collapsed = s.prefs.collapsed;
      return { ...s, prefs: { ...s.prefs, collapsed: { ...collapsed, [a.id]: !collapsed[a.id] } } };
    }
  }
}

/** The shown tab, its folder and what it shows of that folder (null while another folder's answer is held). */
export function shownFolder(s: AppState): { tab: Tab | undefined; path: string; listing: Listing | null } {
  const tab = activeTab(s.tabs);
  const path = currentPath(tab);
  const held = tab ? s.listings[tab.id] : undefined;
  return { tab, path, listing: held && samePath(held.req, path) ? held.listing : null };
}

export interface Store {
  /** The state this render draws. */
  state: AppState;
  dispatch: (a: Action) => void;
  /** The newest state, for callbacks that run after an await or a later render. */
  get: () => AppState;
}

export function useStore(init: () => AppState): Store {
  const [state, commit] = useReducer(reduce, undefined, init);
  const latest = useRef(state);
  // The reducer is pure, so working each action out here as well gives the
  // state the next render will draw at once, without waiting for it.
  const [dispatch] = useState(() => (a: Action) => {
    latest.current = reduce(latest.current, a);
    commit(a);
  });
  const [get] = useState(() => () => latest.current);
  return { state, dispatch, get };
}
