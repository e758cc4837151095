// The program's settings: read at start-up (with a retry when the program
// cannot be reached) and again on request, and what follows from them: the
// colour scheme (and its panel), the favourites, hidden files, the start tab and the recent list.
// Start-up also takes over the program's calls that waited for the page.

import { useCallback, useEffect, useState } from 'preact/hooks';
import type { Settings } from '../bridge/api';
import { errorText } from '../bridge/client';
import { setPageHandlers } from '../host';
import { normalizePath } from '../lib/paths';
import { planDrop } from '../state/transfer';
import { ensureTab } from '../state/tabs';
import { schemeOf, titleColour } from '../state/theme';
import { paintScheme } from './paintScheme';
import type { Loading } from './useLoading';
import { startOf, type Navigation } from './useNavigation';
import type { useTransfers } from './useTransfers';
import { useWindow } from './windowContext';

export function useSettings(loading: Loading, nav: Navigation, drops: ReturnType<typeof useTransfers>) {
  const { api, dispatch, get, refs, say } = useWindow();
  const { refreshRecent } = loading;

  const applySettings = (s: Settings) => {
    dispatch({ type: 'settingsRead', settings: s });
    const scheme = schemeOf(s);
    paintScheme(scheme);
    api.paintTitle(titleColour(scheme)).catch(() => {});
  };
  // The 表示と配色 panel.
  const [schemeShown, setSchemeShown] = useState(false);

  const startUp = useCallback(async () => {
    try {
      const s = await api.getSettings();
      applySettings(s);
      refreshRecent();
    } catch (e) {
      dispatch({ type: 'settingsFailed', error: errorText(e) });
      api.jslog(`get_settings: ${errorText(e)}`).catch(() => {});
    }
    // Calls that arrived before the settings are handled now, before the
    // window gets its own start tab, so that they take its place.
    setPageHandlers({
      open: (p) => {
        const target = p || startOf(get().settings);
        if (target) nav.openInNewTab(target, true, true);
      },
      dropIn: (paths, inner) => {
        const plan = planDrop(paths, inner, drops.here(), drops.dropTarget.current, Date.now());
        drops.dropTarget.current = null;
        if (plan) void drops.transfers.drop(plan);
      },
    });
    const start = startOf(get().settings);
    if (start) dispatch({ type: 'tabs', change: (t) => ensureTab(t, normalizePath(start)) });
  }, [api]);

  useEffect(() => {
    startUp();
    window.setTimeout(() => refs.list.current?.focus(), 0);
  }, []);

  const reloadSettings = async () => {
    dispatch({ type: 'reloading', on: true });
    try {
      const s = await api.getSettings();
      const hiddenChanged = s.show_hidden !== get().showHidden;
      applySettings(s);
      refreshRecent();
      const start = startOf(s);
      if (start) dispatch({ type: 'tabs', change: (t) => ensureTab(t, normalizePath(start)) });
      if (hiddenChanged) nav.refresh();
      say('設定を読み直しました', 'ok');
    } catch (e) {
      say(`設定を読み直せませんでした：${errorText(e)}`, 'error');
    } finally {
      dispatch({ type: 'reloading', on: false });
    }
  };

  const toggleHidden = () => {
    dispatch({ type: 'hiddenToggled' });
    nav.refresh();
    say(get().showHidden ? '隠しファイルを表示します' : '隠しファイルを表示しません');
  };

  return {
    startUp,
    reloadSettings,
    toggleHidden,
    schemeShown,
    showScheme: () => setSchemeShown(true),
    hideScheme: () => {
      setSchemeShown(false);
      window.setTimeout(() => refs.list.current?.focus(), 0);
    },
  };
}

export type SettingsActions = ReturnType<typeof useSettings>;
