import { describe, expect, it } from 'vitest';
import type { DirItem } from '../bridge/api';
import { BridgeError } from '../bridge/client';
import { formatDate, formatSize, listingFromAnswer, listingFromError, sortItems, typeName } from './listing';

const item = (name: string, dir: boolean, size = 0, mtime = 0): DirItem => ({
  name,
  dir,
  size,
  mtime,
  cloud: false,
  pinned: false,
  hidden: false,
});

describe('reading list_dir answers', () => {
  it('takes a successful answer with its items', () => {
    const l = listingFromAnswer('/srv', {
      path: '/srv',
      parent: '/',
      items: [{ name: 'a.txt', dir: false, size: 10, mtime: 1, cloud: true, pinned: false, hidden: false }],
      ms: 5,
    });
    expect(l).toEqual({ kind: 'ok', path: '/srv', parent: '/', items: [{ ...item('a.txt', false, 10, 1), cloud: true }], ms: 5 });
  });

  it('has no parent at a root', () => {
    const l = listingFromAnswer('/', { path: '/', parent: '', items: [], ms: 0 });
    expect(l).toMatchObject({ kind: 'ok', parent: null });
  });

  it('skips entries without a name and fills missing fields', () => {
    const l = listingFromAnswer('/x', { path: '/x', items: [{ dir: true }, { name: 'b' }, null] });
    expect(l.kind === 'ok' && l.items).toEqual([item('b', false)]);
  });

  it.each([
    ['a time-out', { timeout: true, msg: '10 秒以内に応答しませんでした' }, '10 秒以内に応答しませんでした'],
    ['a read still going on', { still: true, msg: 'まだ読み込み中です' }, 'まだ読み込み中です'],
    ['an error record', { ok: false, error: 'アクセスが拒否されました' }, 'アクセスが拒否されました'],
    ['an error without ok', { error: '見つかりません' }, '見つかりません'],
    ['a message record', { msg: 'ネットワークが切断されました' }, 'ネットワークが切断されました'],
    ['a time-out without text', { timeout: true }, expect.stringMatching(/応答/)],
    ['a record without items', { path: '/x' }, expect.any(String)],
    ['nothing at all', null, expect.any(String)],
  ])('shows %s as a folder that did not answer', (_label, answer, message) => {
    expect(listingFromAnswer('/mnt/nas', answer)).toEqual({ kind: 'no-answer', path: '/mnt/nas', message });
  });

  it('shows a calm empty state while the program has no list_dir yet', () => {
    const missing = new BridgeError('この機能（list_dir）はまだ使えません。', 'missing', 'list_dir');
    expect(listingFromError('/a', missing)).toEqual({ kind: 'unavailable', path: '/a' });
  });

  it('shows any other rejection as an error with its text', () => {
    const failed = new BridgeError('内部エラー', 'failed', 'list_dir');
    expect(listingFromError('/a', failed)).toEqual({ kind: 'error', path: '/a', message: '内部エラー' });
  });
});

describe('sortItems', () => {
  const items = [
    item('b.txt', false, 300, 30),
    item('フォルダ2', true, 0, 10),
    item('a10.txt', false, 100, 20),
    item('a9.txt', false, 200, 40),
    item('フォルダ1', true, 0, 50),
  ];
  const names = (xs: DirItem[]) => xs.map((x) => x.name);

  it.each([
    ['name', false, ['フォルダ1', 'フォルダ2', 'a9.txt', 'a10.txt', 'b.txt']],
    ['name', true, ['フォルダ2', 'フォルダ1', 'b.txt', 'a10.txt', 'a9.txt']],
    ['size', false, ['フォルダ1', 'フォルダ2', 'a10.txt', 'a9.txt', 'b.txt']],
    ['size', true, ['フォルダ2', 'フォルダ1', 'b.txt', 'a9.txt', 'a10.txt']],
    ['mtime', false, ['フォルダ2', 'フォルダ1', 'a10.txt', 'b.txt', 'a9.txt']],
    ['mtime', true, ['フォルダ1', 'フォルダ2', 'a9.txt', 'b.txt', 'a10.txt']],
  ] as const)('by %s (descending: %s) keeps folders first', (key, desc, expected) => {
    expect(names(sortItems(items, { key, desc }))).toEqual(expected);
  });

  it('leaves the given list untouched', () => {
    const copy = [...items];
    sortItems(items, { key: 'name', desc: false });
    expect(items).toEqual(copy);
  });
});

describe('formatting', () => {
  it.each([
    [0, '0 KB'],
    [1, '1 KB'],
    [1024, '1 KB'],
    [1025, '2 KB'],
    [1024 * 1000, '1,000 KB'],
    [1024 * 1024, '1.0 MB'],
    [1.5 * 1024 * 1024, '1.5 MB'],
    [3.25 * 1024 * 1024 * 1024, '3.25 GB'],
  ])('size %d → %s', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it('writes dates as yyyy/mm/dd hh:mm in local time', () => {
    const t = new Date(2026, 0, 5, 7, 3, 59).getTime() / 1000;
    expect(formatDate(t)).toBe('2026/01/05 07:03');
    expect(formatDate(0)).toBe('');
  });

  it.each([
    [item('見積書.xlsx', false), 'Microsoft Excel ワークシート'],
    [item('README', false), 'ファイル'],
    [item('.bashrc', false), 'ファイル'],
    [item('data.XYZ', false), 'XYZ ファイル'],
    [item('archive.tar.gz', false), 'GZ ファイル'],
    [item('資料.pdf', true), 'ファイル フォルダー'],
  ])('names the kind of %o', (it_, name) => {
    expect(typeName(it_)).toBe(name);
  });
});
