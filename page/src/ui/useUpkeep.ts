// What follows any change of the state by itself: the tabs and preferences
// are written to localStorage for the next start, the window title names
// the folder on screen, and a status message goes away after a while.

import { useEffect } from 'preact/hooks';
import { folderName } from '../lib/paths';
import { storage } from '../lib/storage';
import { PREFS_KEY } from '../state/prefs';
import { shownFolder } from '../state/store';
import { serializeTabs, STORAGE_KEY } from '../state/tabs';
import { useWindow } from './windowContext';

export function useUpkeep() {
  const { state, dispatch } = useWindow();
  const { message, tabs, prefs } = state;
  const path = shownFolder(state).path;

  useEffect(() => {
    if (!message) return;
    const t = window.setTimeout(() => dispatch({ type: 'messageExpired' }), message.tone === 'error' ? 12000 : 5000);
    return () => window.clearTimeout(t);
  }, [message]);

  useEffect(() => storage.set(STORAGE_KEY, serializeTabs(tabs)), [tabs]);
  useEffect(() => storage.set(PREFS_KEY, JSON.stringify(prefs)), [prefs]);

  useEffect(() => {
    document.title = path ? `${folderName(path)} - ゼルモ` : 'ゼルモ';
  }, [path]);
}
