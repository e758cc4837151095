// Moving between folders and tabs: here, in a new tab, back and forward,
// up, and closing tabs. Every folder the user goes to is noted so that it
// joins the recent list once it has opened.

import { useCallback, useState } from 'preact/hooks';
import type { Settings } from '../bridge/api';
import { folderName, normalizePath, parentPath, resolveTyped, samePath } from '../lib/paths';
import { shownFolder } from '../state/store';
import { activeTab, currentPath, navigate, openTab, type TabsState } from '../state/tabs';
import type { OpenHow } from './Sidebar';
import type { Loading } from './useLoading';
import { useWindow } from './windowContext';

/** Where new tabs and the window's first tab open. */
export function startOf(s: Settings | null): string {
  if (!s) return '';
  return s.start || s.home || s.drives[0]?.path || '';
}

export function useNavigation(loading: Loading) {
  const { api, state, dispatch, get, say } = useWindow();
  const { load, loads, toReport } = loading;
  const { tab, path, listing } = shownFolder(state);

  const markVisit = (p: string) => toReport.add(normalizePath(p));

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
      dispatch({ type: 'tabs', change: (t) => (t.tabs.length === 0 ? openTab(t, p) : navigate(t, t.active, p)) });
    },
    [tab?.id, path, refresh],
  );

  const openInNewTab = useCallback((target: string, activate = true, fromProgram = false) => {
    const p = normalizePath(target);
    markVisit(p);
    dispatch({ type: 'tabs', change: (t) => openTab(t, p, { activate, replacePlaceholder: fromProgram }) });
  }, []);

  const openFromPane = useCallback(
    (p: string, how: OpenHow) => {
      if (how === 'here') openHere(p);
      else openInNewTab(p, get().settings?.middle_front ?? false);
    },
    [openHere, openInNewTab],
  );

  // The same function for the life of the window: the mouse listener keeps the first one.
  const [historyMove] = useState(() => (fn: (t: TabsState, id: number) => TabsState) => {
    const before = get().tabs;
    dispatch({ type: 'tabs', change: (t) => fn(t, t.active) });
    const after = get().tabs;
    const p = currentPath(activeTab(after));
    if (after !== before && p) markVisit(p);
  });

  const parentOfCurrent = (): string | null => {
    if (!path) return null;
    if (listing?.kind === 'ok' && listing.parent) return listing.parent;
    return parentPath(path);
  };

  /** Selects these names in folder p once they show up there. */
  const revealIn = (p: string, names: string[]) => dispatch({ type: 'reveal', path: p, names });

  // Going up selects the folder we came from, as Explorer does.
  const goUp = () => {
    const parent = parentOfCurrent();
    if (!parent) return;
    revealIn(parent, [folderName(path)]);
    openHere(parent);
  };

  const newTab = () => {
    const start = startOf(get().settings);
    if (start) openInNewTab(start);
  };

  /**
   * The address bar's text: a folder is entered; a file is opened as a double
   * click would open it and selected in its folder; a path that names nothing
   * is reported and the tab stays where it is. Answers false, after saying
   * why, when the text is to be corrected.
   */
  const openTyped = async (text: string, openFile: (path: string) => void): Promise<boolean> => {
    const target = resolveTyped(text, path, get().settings?.home ?? '');
    if (!target) {
      say('開くフォルダのパスを入力してください', 'error');
      return false;
    }
    // When the program cannot say, the folder's own reading reports what is wrong.
    const found = await api.pathKind(target).catch(() => null);
    if (found?.kind === 'missing') {
      say(`フォルダが見つかりません: ${target}`, 'error');
      return false;
    }
    if (found?.kind === 'file') {
      const file = normalizePath(found.path || target);
      const folder = parentPath(file);
      if (folder) {
        revealIn(folder, [folderName(file)]);
        openHere(folder);
      }
      openFile(file);
      return true;
    }
    openHere(target);
    return true;
  };

  const openCrumb = (p: string, inNewTab: boolean) =>
    inNewTab ? openInNewTab(p, get().settings?.middle_front ?? false) : openHere(p);

  const closeTabById = (id: number) => {
    dispatch({ type: 'tabClosed', id, start: startOf(get().settings) });
    loads.forget(id);
  };

  return {
    refresh,
    openHere,
    openInNewTab,
    openFromPane,
    historyMove,
    parentOfCurrent,
    revealIn,
    goUp,
    newTab,
    closeTabById,
    openTyped,
    openCrumb,
  };
}

export type Navigation = ReturnType<typeof useNavigation>;
