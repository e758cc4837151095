// Reading folders for the tabs: the shown tab's folder once the settings
// are known, again on request or every few seconds when the settings ask
// for it, and each folder the user went to joins the recent list once it
// has opened. Only the newest read of a tab may change what it shows.

import { useCallback, useEffect, useRef } from 'preact/hooks';
import { errorText } from '../bridge/client';
import { normalizePath, samePath } from '../lib/paths';
import { listingFromAnswer, listingFromError, type Listing } from '../state/listing';
import { autoRefreshAllowed, LoadTracker } from '../state/loads';
import { shownFolder } from '../state/store';
import { currentPath } from '../state/tabs';
import { useWindow } from './windowContext';

export function useLoading() {
  const { api, state, dispatch, get } = useWindow();
  const loads = useRef(new LoadTracker()).current;
  // Folders the user went to; each is reported to the recent list once it opened.
  const toReport = useRef(new Set<string>()).current;

  const refreshRecent = useCallback(() => {
    api.recentList().then(
      (recent) => dispatch({ type: 'recent', recent }),
      (e) => api.jslog(`recent_list: ${errorText(e)}`).catch(() => {}),
    );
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

  const load = useCallback(
    async (tabId: number, p: string, silent = false) => {
      const ticket = loads.begin(tabId);
      if (!silent) dispatch({ type: 'listingLoading', tabId, path: p });
      let l: Listing;
      try {
        l = listingFromAnswer(p, await api.listDir(p, get().showHidden));
      } catch (e) {
        l = listingFromError(p, e);
      }
      if (!loads.finish(ticket)) return;
      dispatch({ type: 'listingRead', tabId, path: p, listing: l, silent });
      const key = normalizePath(p);
      if ((l.kind === 'ok' || l.kind === 'unavailable') && toReport.delete(key)) reportRecent(p);
    },
    [api, reportRecent],
  );

  /** Reads again every tab that shows folder p, keeping their lists on screen meanwhile. */
  const reloadFolder = (p: string) => {
    const jobs: Promise<void>[] = [];
    for (const t of get().tabs.tabs) {
      const cur = currentPath(t);
      if (cur && samePath(cur, p)) jobs.push(load(t.id, cur, true));
    }
    return Promise.all(jobs);
  };

  const { tab, path, listing } = shownFolder(state);
  const settings = state.settings;

  // Load what the shown tab points at, once settings (show_hidden) are known.
  useEffect(() => {
    if (!tab || !path || !settings) return;
    const held = state.listings[tab.id];
    if (held && samePath(held.req, path)) return;
    load(tab.id, path);
  }, [tab?.id, path, settings]);

  // Optional periodic refresh of the shown folder. It waits while the user is
  // in a dialog or typing a new name, and while the last read is still out.
  const autoSec = settings?.auto_refresh_sec ?? 0;
  useEffect(() => {
    if (!autoSec || !tab || !path || listing?.kind !== 'ok') return;
    const id = tab.id;
    const t = window.setInterval(() => {
      const now = get();
      const gate = {
        busy: loads.busy(id),
        dialogOpen: now.dialog !== null || now.menu !== null,
        renaming: now.renaming !== null,
        visible: document.visibilityState === 'visible',
      };
      if (autoRefreshAllowed(gate)) load(id, path, true);
    }, autoSec * 1000);
    return () => window.clearInterval(t);
  }, [autoSec, tab?.id, path, listing?.kind]);

  return { loads, toReport, load, reloadFolder, refreshRecent };
}

export type Loading = ReturnType<typeof useLoading>;
