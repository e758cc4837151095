// One way for the page to reach the program, whichever way it is shown:
// inside the desktop web view the program listens on a WebKit message
// handler and answers by evaluating zelmo._settle(record); in loopback mode it
// answers plain HTTP requests. Both carry the same outcome (docs/bridge.md),
// and both end here in a value or a BridgeError of one kind. Calls overlap
// freely and some take long (a folder read waits up to its time limit), so
// nothing here serialises them.

/** How a call that reached the program ended without a value. */
export type ProtocolErrorKind = 'unknown_method' | 'bad_arguments' | 'failed';

/**
 * Why a call failed, so callers can treat "not there yet" differently from a real error:
 * the program's own kinds, or the transport's (refused token, no program, request too large).
 */
export type BridgeErrorKind = ProtocolErrorKind | 'auth' | 'offline' | 'too_large';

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
  _settle(record: unknown): void;
  transport(): 'webkit' | 'http' | 'none';
}

const PROTOCOL_KINDS: readonly string[] = ['unknown_method', 'bad_arguments', 'failed'];

function protocolKind(kind: unknown): ProtocolErrorKind | null {
  return typeof kind === 'string' && PROTOCOL_KINDS.includes(kind) ? (kind as ProtocolErrorKind) : null;
}

const FAILED_TEXT = 'プログラムで処理に失敗しました。';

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
    case 413:
      return new BridgeError(`プログラムから予期しない応答がありました（HTTP ${status}）。`, 'too_large', method);
    default:
      return new BridgeError(`プログラムから予期しない応答がありました（HTTP ${status}）。`, 'failed', method);
  }
}

// The loopback server states a call's outcome in its status: 404, 400 and 500
// carry {error, kind}; any other status is the transport's own.
const STATUS_KINDS: Record<number, ProtocolErrorKind> = {
  404: 'unknown_method',
  400: 'bad_arguments',
  500: 'failed',
};

function httpCallError(status: number, body: unknown, method: string): BridgeError {
  const record = typeof body === 'object' && body !== null ? (body as { error?: unknown; kind?: unknown }) : {};
  const kind = protocolKind(record.kind) ?? STATUS_KINDS[status];
  const text = typeof record.error === 'string' ? record.error : '';
  switch (kind) {
    case 'unknown_method':
      return new BridgeError(`この機能（${method}）はこの版のプログラムではまだ使えません。`, kind, method);
    case 'bad_arguments':
      return new BridgeError(text || `プログラムが要求を受け付けませんでした（${method}）。`, kind, method);
    case 'failed':
      return new BridgeError(text || FAILED_TEXT, kind, method);
  }
  return httpStatusError(status, method);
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
    // The bytes and one TextDecoder pass: Response.text() decodes a large
    // answer (a folder of 100 000 files is 14 MB) in the page's thread at
    // about half the speed.
    const text = new TextDecoder().decode(await res.arrayBuffer());
    if (text === '') return null;
    try {
      return JSON.parse(text);
    } catch {
      throw new BridgeError('プログラムの応答を読み取れませんでした。', 'failed', method);
    }
  }
  if (!(res.status in STATUS_KINDS)) throw httpStatusError(res.status, method);
  let body: unknown = null;
  try {
    body = await res.json();
  } catch {
    // the status alone says what happened
  }
  throw httpCallError(res.status, body, method);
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

  // The desktop program's answer: {id, ok: true, value} or {id, ok: false, error: {kind, text}}.
  function _settle(record: unknown): void {
    if (typeof record !== 'object' || record === null) return;
    const { id, ok, value, error } = record as { id?: unknown; ok?: unknown; value?: unknown; error?: unknown };
    const entry = typeof id === 'number' ? pending.get(id) : undefined;
    // An answer for a call we no longer know (a reloaded page) has nobody to go to.
    if (!entry) return;
    pending.delete(id as number);
    if (ok === true) {
      entry.resolve(value === undefined ? null : value);
      return;
    }
    const e = typeof error === 'object' && error !== null ? (error as { kind?: unknown; text?: unknown }) : {};
    const text = typeof e.text === 'string' && e.text !== '' ? e.text : FAILED_TEXT;
    entry.reject(new BridgeError(text, protocolKind(e.kind) ?? 'failed', entry.method));
  }

  return { call, _settle, transport };
}

export function isMissingMethod(e: unknown): boolean {
  return e instanceof BridgeError && e.kind === 'unknown_method';
}

export function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  return String(e);
}
