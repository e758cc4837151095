// What every part of the window reads from above instead of being handed
// it: the program's bridge, the store, the elements that keyboard focus
// moves between, and the two ways of telling the user something.
// Runs on the page's only thread; the value is made once by App.

import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Api } from '../bridge/api';
import type { Store } from '../state/store';
import type { DialogAction } from './Dialog';
import type { StatusMessage } from './StatusBar';
import type { AddressControl } from './Toolbar';

export interface WindowRefs {
  list: { current: HTMLDivElement | null };
  sidebar: { current: HTMLDivElement | null };
  toolbar: { current: HTMLDivElement | null };
  address: AddressControl;
}

export interface WindowContextValue extends Store {
  api: Api;
  refs: WindowRefs;
  /** A line in the status bar. */
  say: (text: string, tone?: StatusMessage['tone']) => void;
  /** A warning dialog for an operation that did not work, with a way out when there is one. */
  failed: (title: string, message: string, action?: DialogAction) => void;
}

export const WindowContext = createContext<WindowContextValue | null>(null);

export function useWindow(): WindowContextValue {
  const w = useContext(WindowContext);
  if (!w) throw new Error('useWindow outside the window');
  return w;
}
