// Moving between folders and tabs: here, in a new tab, back and forward,
// up, and closing tabs. Every folder the user goes to is noted so that it
// joins the recent list once it has opened.

import { useCallback } from 'preact/hooks';
import type { Settings } from '../bridge/api';
import { folderName, normalizePath, parentPath, samePath } from '../lib/paths';
import type { Listing } from '../state/listing';
import type { LoadTracker } from '../state/loads';
import { activeTab, closeTab, currentPath, navigate, openTab, type Tab, type TabsState } from '../state/tabs';
import type { RevealRequest } from './FileList';
import type { OpenHow } from './Sidebar';

/** Where new tabs and the window's first tab open. */
export function startOf(s: Settings | null): string {
  if (!s) return '';
  return s.start || s.home || s.drives[0]?.path || '';
}

export interface TabListing {
  /** The path that was asked for; the answer may spell it differently. */
  req: string;
  listing: Listing;
}

export interface NavigationDeps {
  /** The shown tab, its folder and what it shows. */
  tab: Tab | undefined;
  path: string;
  listing: Listing | null;
  setTabs: (f: (t: TabsState) => TabsState) => void;
  setListings: (f: (m: Record<number, TabListing>) => Record<number, TabListing>) => void;
  settingsRef: { current: Settings | null };
  load: (tabId: number, p: string) => void;
  loads: LoadTracker;
  /** Folders gone to and not yet reported to the recent list. */
  toReport: { current: Set<string> };
  setRevealReq: (r: { path: string; req: RevealRequest }) => void;
  revealSeq: { current: number };
}

export function useNavigation(d: NavigationDeps) {
  const { tab, path, listing, setTabs, settingsRef, load, toReport } = d;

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
    d.setRevealReq({ path: normalizePath(p), req: { names, seq: ++d.revealSeq.current } });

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
    d.loads.forget(id);
    d.setListings((m) => {
      const { [id]: _gone, ...rest } = m;
      return rest;
    });
  };

  return { refresh, openHere, openInNewTab, openFromPane, historyMove, parentOfCurrent, revealIn, goUp, newTab, closeTabById };
}
