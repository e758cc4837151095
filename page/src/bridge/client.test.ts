import { describe, expect, it, vi } from 'vitest';
import { BridgeError, createClient, isMissingMethod, type BridgeErrorKind, type WebkitHandler } from './client';

interface Posted {
  id: number;
  method: string;
  args: unknown[];
}

function desktop() {
  const posted: Posted[] = [];
  const handler: WebkitHandler = { postMessage: (m: string) => void posted.push(JSON.parse(m)) };
  const client = createClient({ webkit: () => handler, href: () => 'file:///opt/zelmo/_internal/zelmo.html' });
  return { client, posted };
}

describe('desktop transport (WebKit message handler)', () => {
  it('posts the method and positional arguments with a numeric id', () => {
    const { client, posted } = desktop();
    void client.call('rename_favorite', 2, '/home/taro', '資料');
    expect(posted).toHaveLength(1);
    expect(typeof posted[0].id).toBe('number');
    expect(posted[0]).toMatchObject({ method: 'rename_favorite', args: [2, '/home/taro', '資料'] });
  });

  it('resolves and rejects each call by its own id, in any order', async () => {
    const { client, posted } = desktop();
    const a = client.call('recent_list');
    const b = client.call('list_dir', '/mnt/nas', false);
    const c = client.call('get_settings');
    const ids = posted.map((p) => p.id);
    expect(new Set(ids).size).toBe(3);

    client._settle({ id: ids[2], ok: true, value: { start: '/home' } });
    client._settle({ id: ids[1], ok: false, error: { kind: 'failed', text: 'フォルダが見つかりません' } });
    client._settle({ id: ids[0], ok: true, value: ['/a'] });

    await expect(a).resolves.toEqual(['/a']);
    await expect(c).resolves.toEqual({ start: '/home' });
    await expect(b).rejects.toThrow('フォルダが見つかりません');
  });

  it('ignores answers for unknown or already settled ids', async () => {
    const { client, posted } = desktop();
    const a = client.call('recent_list');
    client._settle({ id: 9999, ok: true, value: 'stray' });
    client._settle(null);
    client._settle('zelmo');
    client._settle({ id: String(posted[0].id), ok: true, value: 'id of another type' });
    client._settle({ id: posted[0].id, ok: true, value: ['first'] });
    client._settle({ id: posted[0].id, ok: false, error: { kind: 'failed', text: 'late duplicate' } });
    await expect(a).resolves.toEqual(['first']);
  });

  it.each([
    [
      { kind: 'unknown_method', text: 'そのような操作はありません: list_dir' },
      'unknown_method',
      'そのような操作はありません: list_dir',
    ],
    [
      { kind: 'bad_arguments', text: '1 番目の引数は文字列でなければなりません' },
      'bad_arguments',
      '1 番目の引数は文字列でなければなりません',
    ],
    [
      { kind: 'failed', text: 'フォルダ「そのような操作はありません」' },
      'failed',
      'フォルダ「そのような操作はありません」',
    ],
    // Whatever else arrives counts as a failure with a text to show.
    [{ kind: 'something new', text: 'x' }, 'failed', 'x'],
    [{ kind: 'failed', text: '' }, 'failed', 'プログラムで処理に失敗しました。'],
    [undefined, 'failed', 'プログラムで処理に失敗しました。'],
  ])('a rejection with the error %j is a BridgeError of kind %s', async (error, kind, message) => {
    const { client, posted } = desktop();
    const p = client.call('list_dir', '/', false);
    client._settle({ id: posted[0].id, ok: false, error });
    const err = (await p.catch((e: unknown) => e)) as BridgeError;
    expect(err).toBeInstanceOf(BridgeError);
    expect(err.kind).toBe(kind);
    expect(err.message).toBe(message);
    expect(isMissingMethod(err)).toBe(kind === 'unknown_method');
  });

  it('rejects instead of hanging when the handler throws', async () => {
    const client = createClient({
      webkit: () => ({
        postMessage: () => {
          throw new Error('gone');
        },
      }),
      href: () => 'file:///x',
    });
    await expect(client.call('recent_list')).rejects.toBeInstanceOf(BridgeError);
  });

  it('prefers the message handler even when the page came over HTTP', () => {
    const handler = { postMessage: vi.fn() };
    const fetch = vi.fn();
    const client = createClient({ webkit: () => handler, fetch, href: () => 'http://127.0.0.1:5000/?token=t' });
    void client.call('recent_list');
    expect(handler.postMessage).toHaveBeenCalledOnce();
    expect(fetch).not.toHaveBeenCalled();
    expect(client.transport()).toBe('webkit');
  });
});

function loopback(answer: (url: string, init: RequestInit) => Response | Promise<Response>) {
  const fetch = vi.fn(async (url: RequestInfo | URL, init?: RequestInit) => answer(String(url), init ?? {}));
  const client = createClient({
    webkit: () => undefined,
    fetch: fetch as unknown as typeof globalThis.fetch,
    href: () => 'http://127.0.0.1:48123/?token=s3cr%2Bt',
  });
  return { client, fetch };
}

const json = (status: number, body: unknown) =>
  new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

describe('loopback transport (HTTP)', () => {
  it('posts the arguments as a JSON array with the page token', async () => {
    const { client, fetch } = loopback(() => json(200, { ok: true, error: '', favorites: [] }));
    await client.call('add_favorite', '経理', 'C:\\共有\\経理');
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe('/api/add_favorite');
    expect(init?.method).toBe('POST');
    const headers = init?.headers as Record<string, string>;
    expect(headers.Authorization).toBe('Bearer s3cr+t');
    expect(headers['Content-Type']).toBe('application/json');
    expect(JSON.parse(String(init?.body))).toEqual(['経理', 'C:\\共有\\経理']);
  });

  it('sends an empty array for a call without arguments', async () => {
    const { client, fetch } = loopback(() => json(200, []));
    await client.call('recent_list');
    expect(fetch.mock.calls[0][1]?.body).toBe('[]');
  });

  it.each([
    ['an object', { path: '/', items: [] }],
    ['a list', ['/a', '/b']],
    ['false', false],
    ['an empty string', ''],
  ])('resolves a 200 answer carrying %s', async (_label, value) => {
    const { client } = loopback(() => json(200, value));
    await expect(client.call('x')).resolves.toEqual(value);
  });

  it.each([
    [500, { error: '設定ファイルに書き込めません', kind: 'failed' }, 'failed', '設定ファイルに書き込めません'],
    [500, { error: '設定ファイルに書き込めません' }, 'failed', '設定ファイルに書き込めません'],
    [500, 'not json', 'failed', 'プログラムで処理に失敗しました。'],
    [
      400,
      { error: '1 番目の引数は文字列でなければなりません', kind: 'bad_arguments' },
      'bad_arguments',
      '1 番目の引数は文字列でなければなりません',
    ],
    [400, {}, 'bad_arguments', 'プログラムが要求を受け付けませんでした（add_favorite）。'],
    [
      404,
      { error: 'そのような操作はありません: add_favorite', kind: 'unknown_method' },
      'unknown_method',
      'この機能（add_favorite）はこの版のプログラムではまだ使えません。',
    ],
    [413, { error: '本文が大きすぎます' }, 'too_large', 'プログラムから予期しない応答がありました（HTTP 413）。'],
    [503, { error: '終了しています' }, 'failed', 'プログラムから予期しない応答がありました（HTTP 503）。'],
  ])('rejects HTTP %i answering %j as %s', async (status, body, kind, message) => {
    const { client } = loopback(() => (typeof body === 'string' ? new Response(body, { status }) : json(status, body)));
    const err = (await client.call('add_favorite', 'a', '/a').catch((e: unknown) => e)) as BridgeError;
    expect(err).toBeInstanceOf(BridgeError);
    expect(err.kind).toBe(kind);
    expect(err.message).toBe(message);
    expect(isMissingMethod(err)).toBe(kind === 'unknown_method');
  });

  it.each([
    [401, 'auth'],
    [403, 'auth'],
    [404, 'unknown_method'],
  ])('rejects HTTP %i with a Japanese message (%s)', async (status, kind) => {
    const { client } = loopback(() => json(status, { error: 'english detail' }));
    const err = (await client.call('list_dir', '/', false).catch((e: unknown) => e)) as BridgeError;
    expect(err).toBeInstanceOf(BridgeError);
    expect(err.kind).toBe(kind);
    expect(err.message).toMatch(/[\u3040-\u30ff\u4e00-\u9fff]/);
    expect(err.message).not.toContain('english detail');
  });

  it('rejects with a Japanese message when the program cannot be reached', async () => {
    const { client } = loopback(() => {
      throw new TypeError('Failed to fetch');
    });
    const err = (await client.call('get_settings').catch((e: unknown) => e)) as BridgeError;
    expect(err.kind).toBe('offline');
    expect(err.message).toMatch(/接続/);
  });

  it('keeps overlapping calls independent: a slow one does not hold back a fast one', async () => {
    let releaseSlow!: () => void;
    const slowGate = new Promise<void>((r) => (releaseSlow = r));
    const { client } = loopback(async (url) => {
      if (url.endsWith('list_dir')) {
        await slowGate;
        return json(200, { timeout: true, msg: '応答なし' });
      }
      return json(200, ['/fast']);
    });
    const slow = client.call('list_dir', '/mnt/nas', false);
    await expect(client.call('recent_list')).resolves.toEqual(['/fast']);
    releaseSlow();
    await expect(slow).resolves.toEqual({ timeout: true, msg: '応答なし' });
  });
});

describe('both transports', () => {
  // What the program answers for each kind, over the window and over HTTP.
  const outcomes: [BridgeErrorKind, number, string][] = [
    ['unknown_method', 404, 'そのような操作はありません: list_dir'],
    ['bad_arguments', 400, '2 番目の引数は真偽値でなければなりません'],
    ['failed', 500, 'フォルダが見つかりません'],
  ];

  it.each(outcomes)('give the same BridgeError kind %s', async (kind, status, text) => {
    const { client: window, posted } = desktop();
    const viaWindow = window.call('list_dir', '/', 'x');
    window._settle({ id: posted[0].id, ok: false, error: { kind, text } });
    const { client: browser } = loopback(() => json(status, { error: text, kind }));
    const viaHttp = browser.call('list_dir', '/', 'x');

    const errors = (await Promise.all([viaWindow, viaHttp].map((p) => p.catch((e: unknown) => e)))) as BridgeError[];
    for (const err of errors) {
      expect(err).toBeInstanceOf(BridgeError);
      expect(err.kind).toBe(kind);
      expect(err.method).toBe('list_dir');
    }
  });

  it('give the same value', async () => {
    const value = { path: '/', items: [{ name: 'ゼルモ' }] };
    const { client: window, posted } = desktop();
    const viaWindow = window.call('list_dir', '/', false);
    window._settle({ id: posted[0].id, ok: true, value });
    const { client: browser } = loopback(() => json(200, value));
    await expect(viaWindow).resolves.toEqual(value);
    await expect(browser.call('list_dir', '/', false)).resolves.toEqual(value);
  });
});

describe('without any program', () => {
  it('rejects calls from a page opened as a plain file', async () => {
    const client = createClient({ webkit: () => undefined, href: () => 'file:///tmp/zelmo.html' });
    expect(client.transport()).toBe('none');
    await expect(client.call('get_settings')).rejects.toBeInstanceOf(BridgeError);
  });
});
