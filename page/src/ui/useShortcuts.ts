// The window's keys, and what the mouse does outside any control: the
// browser's own context menu is kept away and the side buttons move through
// the history. Copy, cut, paste, delete, rename and the editor key act on
// the rows only while the list (or nothing) has the focus, so the address
// bar keeps its own. Ctrl+Shift+F opens the search panel and Esc closes it;
// while it covers the list, the rows' keys do nothing. F1 opens and closes
// the help screen. Alt+P shows and hides the preview pane, as in Explorer.

import { useEffect, useRef } from 'preact/hooks';
import { isTextField } from '../lib/dom';
import { shownFolder } from '../state/store';
import { cycleTab, goBack, goForward, selectTab, type TabsState } from '../state/tabs';
import { focusSidebar } from './Sidebar';
import type { FileOps } from './useFileOps';
import type { Navigation } from './useNavigation';
import type { Opening } from './useOpening';
import type { Search } from './useSearch';
import type { Undo } from './useUndo';
import { useWindow } from './windowContext';

export function useShortcuts(
  nav: Navigation,
  opening: Pick<Opening, 'launchActions'>,
  ops: FileOps,
  search: Pick<Search, 'open' | 'show' | 'close'>,
  undo?: Pick<Undo, 'undoLast'>,
  /** Something else (the Trash view) lies over the list: its keys must not act on the rows. */
  listCovered = false,
  /** The help screen: F1 opens it; while it is open the window's keys rest, and Esc closes it. */
  help?: { open: boolean; show(): void; close(): void },
  preview?: { toggle(): void },
) {
  const { state, dispatch, refs } = useWindow();
  const { address, sidebar: sidebarRef, toolbar: toolbarRef, list: listRef } = refs;
  // The mouse listener below keeps the first one; historyMove stays the same for the life of the window.
  const { historyMove } = nav;
  const setTabs = (change: (t: TabsState) => TabsState) => dispatch({ type: 'tabs', change });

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
    const { tabs } = state;
    const { tab } = shownFolder(state);
    if (state.dialog || state.renaming || e.isComposing || e.keyCode === 229) return; // the dialog, the rename field and input methods handle their own keys
    if (state.menu) {
      // Escape before the menu took the keyboard: closed as its own Escape closes it.
      if (e.key === 'Escape') {
        const back = state.menu.returnFocus;
        dispatch({ type: 'menu', menu: null });
        if (back?.isConnected) back.focus();
      }
      return;
    }
    if (help && e.key === 'F1' && !e.ctrlKey && !e.altKey && !e.shiftKey) {
      if (help.open) help.close();
      else help.show();
      e.preventDefault();
      return;
    }
    if (help?.open) {
      // The help screen's own page handles its keys; what reaches the window closes it on Esc.
      if (e.key === 'Escape') {
        help.close();
        e.preventDefault();
      }
      return;
    }
    const ctrl = e.ctrlKey || e.metaKey;
    const inText = isTextField(e.target);
    // Under the search panel the rows are out of reach: their keys must not act on them.
    const inList =
      !search.open && !listCovered && (!!listRef.current?.contains(e.target as Node) || e.target === document.body);
    let handled = true;
    if (ctrl && e.shiftKey && !e.altKey && e.code === 'KeyF') search.show();
    else if (search.open && e.key === 'Escape') search.close();
    else if (!search.open && ctrl && e.shiftKey && !e.altKey && e.code === 'KeyN') void ops.newFolder();
    else if (inList && ctrl && e.shiftKey && !e.altKey && e.code === 'KeyE')
      opening.launchActions(state.selection.items).editor();
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyC') ops.toClipboard('copy');
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyX') ops.toClipboard('move');
    else if (inList && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyV') ops.pasteHere();
    else if (inList && !ctrl && !e.altKey && e.shiftKey && e.key === 'Delete') ops.deletePermanentlySelected();
    else if (inList && !ctrl && !e.altKey && e.key === 'Delete') ops.deleteSelected();
    else if (inList && !ctrl && !e.altKey && e.key === 'F2') ops.startRename();
    // Ctrl+Z takes back the last rename, move, copy or delete.
    else if (undo && !inText && !search.open && ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyZ')
      void undo.undoLast();
    else if (ctrl && !e.altKey && e.key === 'Tab') setTabs((t) => cycleTab(t, e.shiftKey ? -1 : 1));
    else if (ctrl && !e.altKey && (e.key === 'PageDown' || e.key === 'PageUp'))
      setTabs((t) => cycleTab(t, e.key === 'PageDown' ? 1 : -1));
    else if (ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyT') nav.newTab();
    // Ctrl+Shift+T: the last closed tab comes back, as in the browsers.
    else if (ctrl && !e.altKey && e.shiftKey && e.code === 'KeyT') dispatch({ type: 'tabReopened' });
    else if (ctrl && !e.altKey && !e.shiftKey && e.code === 'KeyW') tab && nav.closeTabById(tab.id);
    else if (ctrl && !e.altKey && e.code === 'KeyL') address.focus?.();
    else if (ctrl && !e.altKey && e.code === 'KeyR') nav.refresh();
    else if (ctrl && !e.altKey && !e.shiftKey && /^Digit[1-9]$/.test(e.code)) {
      const n = Number(e.code.slice(5));
      const target = n === 9 ? tabs.tabs[tabs.tabs.length - 1] : tabs.tabs[n - 1];
      if (target) setTabs((t) => selectTab(t, target.id));
    } else if (e.altKey && !ctrl && e.key === 'ArrowLeft') nav.historyMove(goBack);
    else if (e.altKey && !ctrl && e.key === 'ArrowRight') nav.historyMove(goForward);
    else if (e.altKey && !ctrl && e.key === 'ArrowUp') nav.goUp();
    else if (e.altKey && !ctrl && e.code === 'KeyD') address.focus?.();
    else if (preview && e.altKey && !ctrl && !e.shiftKey && e.code === 'KeyP') preview.toggle();
    else if (e.key === 'BrowserBack') nav.historyMove(goBack);
    else if (e.key === 'BrowserForward') nav.historyMove(goForward);
    else if (e.key === 'F5') nav.refresh();
    else if (e.key === 'F6') {
      const at = currentRegion();
      focusRegion(((at < 0 ? (e.shiftKey ? 0 : 2) : at) + (e.shiftKey ? 2 : 1)) % 3);
    } else if (e.key === 'Backspace' && !inText && !search.open && !ctrl && !e.altKey) nav.goUp();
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
}
