// The globals the program relies on: window.zelmo for its answers, and
// uiLog / uiProgress / uiStatus, which it calls while an install or removal
// runs. They exist from the first moment the script runs and feed the store
// whether or not the screen has drawn yet.

import { createClient, type Client, type WebkitHandler } from '../src/bridge/client';
import { clampProgress, lineText, logKind } from './format';
import type { Action } from './model';

export interface UiFunctions {
  uiLog: (text: string, kind?: 'warn' | 'ok' | null) => void;
  uiProgress: (n: number) => void;
  uiStatus: (text: string) => void;
}

declare global {
  interface Window {
    uiLog: UiFunctions['uiLog'];
    uiProgress: UiFunctions['uiProgress'];
    uiStatus: UiFunctions['uiStatus'];
  }
}

/** Puts the three reporting functions on `target`; odd arguments are read defensively. */
export function installUiFunctions(target: Partial<UiFunctions>, dispatch: (a: Action) => void): void {
  target.uiLog = (text: unknown, kind?: unknown) =>
    dispatch({ type: 'log', text: lineText(text), kind: logKind(kind) });
  target.uiProgress = (n: unknown) => {
    const value = clampProgress(n);
    if (value !== null) dispatch({ type: 'progress', value });
  };
  target.uiStatus = (text: unknown) => dispatch({ type: 'status', text: lineText(text).split(/\r?\n/)[0] });
}

type HostWindow = Window & {
  webkit?: { messageHandlers?: { zelmo?: WebkitHandler } };
  zelmo?: Pick<Client, 'call' | '_settle'>;
};

/** The bridge client, installed as window.zelmo so the program's answers reach it. */
export function installBridge(win: Window = window): Client {
  const w = win as HostWindow;
  const client = createClient({
    webkit: () => w.webkit?.messageHandlers?.zelmo,
    href: () => w.location.href,
  });
  w.zelmo = { call: client.call, _settle: client._settle };
  return client;
}
