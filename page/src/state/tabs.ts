// Tabs and their back/forward history, kept as plain data so that the page can
// write them to localStorage after every change and find them at the next start.
// Every function returns a new state and leaves the old one alone.

import { samePath } from '../lib/paths';

export interface Tab {
  id: number;
  history: string[];
  index: number;
  /**
   * Opened only because the window had no tab at all. The folder the program
   * names at start-up takes its place instead of opening beside it.
   */
  placeholder?: boolean;
}

export interface TabsState {
  tabs: Tab[];
  active: number;
  nextId: number;
}

export const MAX_HISTORY = 50;
export const STORAGE_KEY = 'zelmo.tabs.v1';

export function emptyTabs(): TabsState {
  return { tabs: [], active: 0, nextId: 1 };
}

export function currentPath(tab: Tab | undefined): string {
  return tab ? (tab.history[tab.index] ?? '') : '';
}

export function activeTab(state: TabsState): Tab | undefined {
  return state.tabs.find((t) => t.id === state.active);
}

export function canGoBack(tab: Tab | undefined): boolean {
  return !!tab && tab.index > 0;
}

export function canGoForward(tab: Tab | undefined): boolean {
  return !!tab && tab.index < tab.history.length - 1;
}

export interface OpenOptions {
  /** false opens the tab behind the current one. */
  activate?: boolean;
  /** Set for the program's qxOpen: its folder takes the place of an untouched start tab. */
  replacePlaceholder?: boolean;
}

export function openTab(state: TabsState, path: string, opts: OpenOptions = {}): TabsState {
  const activate = opts.activate ?? true;
  const only = state.tabs.length === 1 ? state.tabs[0] : undefined;
  if (opts.replacePlaceholder && only?.placeholder) {
    const tab: Tab = { id: only.id, history: [path], index: 0 };
    return { ...state, tabs: [tab], active: tab.id };
  }
  const tab: Tab = { id: state.nextId, history: [path], index: 0 };
  const tabs = [...state.tabs, tab];
  const active = activate || state.tabs.length === 0 ? tab.id : state.active;
  return { tabs, active, nextId: state.nextId + 1 };
}

/** Gives a window without tabs one at the start folder, which a later qxOpen may replace. */
export function ensureTab(state: TabsState, startPath: string): TabsState {
  if (state.tabs.length > 0) return state;
  const tab: Tab = { id: state.nextId, history: [startPath], index: 0, placeholder: true };
  return { tabs: [tab], active: tab.id, nextId: state.nextId + 1 };
}

export function closeTab(state: TabsState, id: number, startPath: string): TabsState {
  const at = state.tabs.findIndex((t) => t.id === id);
  if (at < 0) return state;
  const tabs = state.tabs.filter((t) => t.id !== id);
  if (tabs.length === 0) {
    // The window keeps one tab; closing the last one starts over at the start folder.
    return ensureTab({ ...state, tabs }, startPath);
  }
  let active = state.active;
  if (active === id) active = (tabs[at] ?? tabs[at - 1]).id;
  return { ...state, tabs, active };
}

function updateTab(state: TabsState, id: number, fn: (t: Tab) => Tab): TabsState {
  let changed = false;
  const tabs = state.tabs.map((t) => {
    if (t.id !== id) return t;
    const next = fn(t);
    if (next !== t) changed = true;
    return next;
  });
  return changed ? { ...state, tabs } : state;
}

export function navigate(state: TabsState, id: number, path: string): TabsState {
  return updateTab(state, id, (t) => {
    if (samePath(currentPath(t), path)) return t.placeholder ? { ...t, placeholder: false } : t;
    let history = [...t.history.slice(0, t.index + 1), path];
    if (history.length > MAX_HISTORY) history = history.slice(history.length - MAX_HISTORY);
    return { id: t.id, history, index: history.length - 1 };
  });
}

export function goBack(state: TabsState, id: number): TabsState {
  return updateTab(state, id, (t) => (canGoBack(t) ? { id: t.id, history: t.history, index: t.index - 1 } : t));
}

export function goForward(state: TabsState, id: number): TabsState {
  return updateTab(state, id, (t) => (canGoForward(t) ? { id: t.id, history: t.history, index: t.index + 1 } : t));
}

/** Jumps to an entry of the tab's history, as the back/forward drop-down lists would. */
export function goTo(state: TabsState, id: number, index: number): TabsState {
  return updateTab(state, id, (t) =>
    index >= 0 && index < t.history.length && index !== t.index ? { id: t.id, history: t.history, index } : t,
  );
}

export function selectTab(state: TabsState, id: number): TabsState {
  if (state.active === id || !state.tabs.some((t) => t.id === id)) return state;
  return { ...state, active: id };
}

export function cycleTab(state: TabsState, delta: number): TabsState {
  const n = state.tabs.length;
  if (n < 2) return state;
  const at = state.tabs.findIndex((t) => t.id === state.active);
  const next = (((at + delta) % n) + n) % n;
  return { ...state, active: state.tabs[next].id };
}

export function serializeTabs(state: TabsState): string {
  return JSON.stringify({
    tabs: state.tabs.map((t) => (t.placeholder ? { ...t } : { id: t.id, history: t.history, index: t.index })),
    active: state.active,
  });
}

/** Reads what serializeTabs wrote; anything damaged is dropped rather than trusted. */
export function restoreTabs(text: string | null): TabsState {
  if (!text) return emptyTabs();
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return emptyTabs();
  }
  if (!raw || typeof raw !== 'object' || !Array.isArray((raw as { tabs?: unknown }).tabs)) return emptyTabs();
  const tabs: Tab[] = [];
  const seen = new Set<number>();
  let nextId = 1;
  for (const e of (raw as { tabs: unknown[] }).tabs) {
    if (!e || typeof e !== 'object') continue;
    const r = e as Record<string, unknown>;
    const history = Array.isArray(r.history)
      ? r.history.filter((p): p is string => typeof p === 'string' && p !== '').slice(-MAX_HISTORY)
      : [];
    if (history.length === 0) continue;
    let id = typeof r.id === 'number' && Number.isInteger(r.id) && r.id > 0 ? r.id : 0;
    if (id === 0 || seen.has(id)) id = Math.max(nextId, ...seen) + 1;
    seen.add(id);
    nextId = Math.max(nextId, id + 1);
    const idx = typeof r.index === 'number' && Number.isInteger(r.index) ? r.index : history.length - 1;
    const tab: Tab = { id, history, index: Math.max(0, Math.min(history.length - 1, idx)) };
    if (r.placeholder === true) tab.placeholder = true;
    tabs.push(tab);
  }
  const wanted = (raw as { active?: unknown }).active;
  const active = tabs.some((t) => t.id === wanted) ? (wanted as number) : (tabs[0]?.id ?? 0);
  return { tabs, active, nextId };
}

// ---- closed tabs, for reopening -------------------------------------------

/** A tab as it was closed: its history and where it stood in the strip. */
export interface ClosedTab {
  history: string[];
  index: number;
  at: number;
}

/** How many closed tabs can be reopened, newest first. */
export const MAX_CLOSED = 20;

/** Remembers a tab about to be closed. */
export function rememberClosed(stack: ClosedTab[], state: TabsState, id: number): ClosedTab[] {
  const at = state.tabs.findIndex((t) => t.id === id);
  if (at < 0) return stack;
  const t = state.tabs[at];
  return [{ history: t.history, index: t.index, at }, ...stack].slice(0, MAX_CLOSED);
}

/** Opens the newest closed tab again where it stood, with its history, and makes it the active one. */
export function reopenClosed(state: TabsState, stack: ClosedTab[]): { tabs: TabsState; closed: ClosedTab[] } {
  const [last, ...rest] = stack;
  if (!last) return { tabs: state, closed: stack };
  const tab: Tab = { id: state.nextId, history: last.history, index: last.index };
  // A start tab nobody used gives its place, as it does to a folder opened from outside.
  const base = state.tabs.length === 1 && state.tabs[0].placeholder ? [] : state.tabs;
  const at = Math.min(last.at, base.length);
  const tabs = [...base.slice(0, at), tab, ...base.slice(at)];
  return { tabs: { tabs, active: tab.id, nextId: state.nextId + 1 }, closed: rest };
}
