// The globals the program relies on: window.zelmo for its answers and the
// qx* functions it calls. They exist from the first moment the script runs,
// because the program may call qxOpen before the page has read its settings;
// such early calls wait in a queue until the page is ready for them.

import { createClient, type Client, type WebkitHandler } from './bridge/client';

declare global {
  interface Window {
    webkit?: { messageHandlers?: { zelmo?: WebkitHandler } };
    zelmo: Pick<Client, 'call' | '_settle'>;
    qxOpen: (path: string) => void;
    qxDropIn: (paths: string[], inner: boolean) => void;
  }
}

export interface PageHandlers {
  open(path: string): void;
  dropIn(paths: string[], inner: boolean): void;
}

type Queued = { fn: 'open'; path: string } | { fn: 'dropIn'; paths: string[]; inner: boolean };

let handlers: PageHandlers | null = null;
const queue: Queued[] = [];

export function setPageHandlers(h: PageHandlers): void {
  handlers = h;
  for (const q of queue.splice(0)) {
    if (q.fn === 'open') h.open(q.path);
    else h.dropIn(q.paths, q.inner);
  }
}

export function installHost(): Client {
  const client = createClient({
    webkit: () => window.webkit?.messageHandlers?.zelmo,
    href: () => window.location.href,
  });
  window.zelmo = { call: client.call, _settle: client._settle };
  window.qxOpen = (path: string) => {
    const p = typeof path === 'string' ? path : '';
    if (handlers) handlers.open(p);
    else queue.push({ fn: 'open', path: p });
  };
  window.qxDropIn = (paths: string[], inner: boolean) => {
    const list = Array.isArray(paths) ? paths.filter((x) => typeof x === 'string') : [];
    if (handlers) handlers.dropIn(list, inner === true);
    else queue.push({ fn: 'dropIn', paths: list, inner: inner === true });
  };
  return client;
}

/** Sends the page's own failures to the program's log, where support will look first. */
export function installErrorLog(log: (msg: string) => Promise<unknown>): void {
  let budget = 50; // a failing render loop must not flood the log
  const send = (msg: string) => {
    if (budget <= 0) return;
    budget--;
    log(msg).catch(() => {
      // The log itself is unreachable; there is nowhere left to report to.
    });
  };
  window.addEventListener('error', (e) => {
    send(`error: ${e.message} (${e.filename}:${e.lineno}:${e.colno})`);
  });
  window.addEventListener('unhandledrejection', (e) => {
    const r = e.reason as unknown;
    send(`unhandled rejection: ${r instanceof Error ? `${r.message}\n${r.stack ?? ''}` : String(r)}`);
  });
}
