// One way for the page to reach the program, whichever way it is shown:
// inside the desktop web view the program listens on a WebKit message
// handler and answers by evaluating zelmo._settle(...); in loopback mode it
// answers plain HTTP requests. Calls overlap freely and some take long
// (a folder read waits up to its time limit), so nothing here serialises them.

/** Why a call failed, so callers can treat "not there yet" differently from a real error. */
export type BridgeErrorKind = 'failed' | 'missing' | 'auth' | 'bad-request' | 'offline';

export class BridgeError extends Error {
  readonly kind: BridgeErrorKind;
  readonly method: string;
  constructor(message: string, kind: BridgeErrorKind, method: string) {
    super(message);
    this.name = 'BridgeError';
    this.kind = kind;
    this.method = method;
  }
}

export interface WebkitHandler {
  postMessage(message: string): void;
}

export interface ClientEnv {
  /** The desktop program's handler, looked up at each call since it is installed by the host. */
  webkit: () => WebkitHandler | undefined;
  fetch?: typeof fetch;
  /** location.href of the page, to tell loopback mode and find its token. */
  href: () => string;
}

export interface Client {
  call<T = unknown>(method: string, ...args: unknown[]): Promise<T>;
  _settle(id: number, ok: boolean, value: unknown): void;
  transport(): 'webkit' | 'http' | 'none';
}

// The desktop program rejects a method it does not have with
// "そのような操作はありません: NAME"; the loopback server says 404. Both mean
// the same to the page.
const MISSING_RE = /^そのような操作はありません/;

export function tokenFrom(href: string): string {
  try {
    return new URL(href).searchParams.get('token') ?? '';
  } catch {
    return '';
  }
}

function isHttp(href: string): boolean {
  return /^https?:/i.test(href);
}

function httpStatusError(status: number, method: string): BridgeError {
  switch (status) {
    case 401:
    case 403:
      return new BridgeError(
        'プログラムとの接続が認証されませんでした。ゼルモから開き直してください。',
        'auth',
        method,
      );
    case 404:
      return new BridgeError(`この機能（${method}）はこの版のプログラムではまだ使えません。`, 'missing', method);
    case 400:
      return new BridgeError(`プログラムが要求を受け付けませんでした（${method}）。`, 'bad-request', method);
    default:
      return new BridgeError(`プログラムから予期しない応答がありました（HTTP ${status}）。`, 'failed', method);
  }
}

async function httpCall(env: ClientEnv, method: string, args: unknown[]): Promise<unknown> {
  const doFetch = env.fetch ?? globalThis.fetch.bind(globalThis);
  const token = tokenFrom(env.href());
  let res: Response;
  try {
    res = await doFetch(`/api/${encodeURIComponent(method)}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
  } catch {
    throw new BridgeError('プログラムに接続できません。ゼルモが起動しているか確認してください。', 'offline', method);
  }
  if (res.status === 200) {
    const text = await res.text();
    if (text === '') return null;
    try {
      return JSON.parse(text);
    } catch {
      throw new BridgeError('プログラムの応答を読み取れませんでした。', 'failed', method);
    }
  }
  if (res.status === 500) {
    let message = '';
    try {
      const body = (await res.json()) as { error?: unknown };
      if (typeof body?.error === 'string') message = body.error;
    } catch {
      // fall through to the generic text below
    }
    throw new BridgeError(message || 'プログラムで処理に失敗しました。', 'failed', method);
  }
  throw httpStatusError(res.status, method);
}

export function createClient(env: ClientEnv): Client {
  let nextId = 1;
  const pending = new Map<number, { resolve: (v: unknown) => void; reject: (e: Error) => void; method: string }>();

  function transport(): 'webkit' | 'http' | 'none' {
    if (env.webkit()) return 'webkit';
    if (isHttp(env.href())) return 'http';
    return 'none';
  }

  function call<T>(method: string, ...args: unknown[]): Promise<T> {
    const handler = env.webkit();
    if (handler) {
      const id = nextId++;
      return new Promise<T>((resolve, reject) => {
        pending.set(id, { resolve: resolve as (v: unknown) => void, reject, method });
        try {
          handler.postMessage(JSON.stringify({ id, method, args }));
        } catch (e) {
          pending.delete(id);
          reject(new BridgeError(`プログラムに要求を送れませんでした（${String(e)}）。`, 'offline', method));
        }
      });
    }
    if (isHttp(env.href())) return httpCall(env, method, args) as Promise<T>;
    return Promise.reject(new BridgeError('プログラムに接続されていません。', 'offline', method));
  }

  function _settle(id: number, ok: boolean, value: unknown): void {
    const entry = pending.get(id);
    // An answer for a call we no longer know (a reloaded page) has nobody to go to.
    if (!entry) return;
    pending.delete(id);
    if (ok) {
      entry.resolve(value);
      return;
    }
    const text = typeof value === 'string' && value !== '' ? value : 'プログラムで処理に失敗しました。';
    const kind: BridgeErrorKind = MISSING_RE.test(text) ? 'missing' : 'failed';
    entry.reject(new BridgeError(text, kind, entry.method));
  }

  return { call, _settle, transport };
}

export function isMissingMethod(e: unknown): boolean {
  return e instanceof BridgeError && e.kind === 'missing';
}

export function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  return String(e);
}
