import { describe, expect, it, vi } from 'vitest';
import { BridgeError, createClient, isMissingMethod, type WebkitHandler } from './client';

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

    client._settle(ids[2], true, { start: '/home' });
    client._settle(ids[1], false, 'フォルダーが見つかりません');
    client._settle(ids[0], true, ['/a']);

    await expect(a).resolves.toEqual(['/a']);
    await expect(c).resolves.toEqual({ start: '/home' });
    await expect(b).rejects.toThrow('フォルダーが見つかりません');
  });

  it('ignores answers for unknown or already settled ids', async () => {
    const { client, posted } = desktop();
    const a = client.call('recent_list');
    client._settle(9999, true, 'stray');
    client._settle(posted[0].id, true, ['first']);
    client._settle(posted[0].id, false, 'late duplicate');
    await expect(a).resolves.toEqual(['first']);
  });

  it.each([
    ['そのような操作はありません: list_dir', true],
    ['フォルダ「そのような操作はありません」', false],
    ['フォルダーを開けません', false],
    ['', false],
  ])('a rejection saying %j counts as a missing method: %s', async (text, missing) => {
    const { client, posted } = desktop();
    const p = client.call('list_dir', '/', false);
    client._settle(posted[0].id, false, text);
    const err = await p.catch((e: unknown) => e);
    expect(err).toBeInstanceOf(BridgeError);
    expect((err as Error).message).not.toBe('');
    expect(isMissingMethod(err)).toBe(missing);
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

  it('rejects a 500 answer with the program’s own error text', async () => {
    const { client } = loopback(() => json(500, { error: '設定ファイルに書き込めません' }));
    const err = await client.call('add_favorite', 'a', '/a').catch((e: unknown) => e);
    expect(err).toBeInstanceOf(BridgeError);
    expect((err as Error).message).toBe('設定ファイルに書き込めません');
    expect(isMissingMethod(err)).toBe(false);
  });

  it.each([
    [401, 'auth'],
    [404, 'missing'],
    [400, 'bad-request'],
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

describe('without any program', () => {
  it('rejects calls from a page opened as a plain file', async () => {
    const client = createClient({ webkit: () => undefined, href: () => 'file:///tmp/zelmo.html' });
    expect(client.transport()).toBe('none');
    await expect(client.call('get_settings')).rejects.toBeInstanceOf(BridgeError);
  });
});
