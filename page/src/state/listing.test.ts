import { describe, expect, it } from 'vitest';
import type { DirItem } from '../bridge/api';
import { BridgeError } from '../bridge/client';
import {
  compareNames,
  formatDate,
  formatSize,
  listingFromAnswer,
  listingFromError,
  NameRanks,
  sortItems,
  sortNames,
  typeName,
} from './listing';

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
    expect(l).toEqual({
      kind: 'ok',
      path: '/srv',
      parent: '/',
      items: [{ ...item('a.txt', false, 10, 1), cloud: true }],
      ms: 5,
    });
  });

  it('has no parent at a root', () => {
    const l = listingFromAnswer('/', { path: '/', parent: '', items: [], ms: 0 });
    expect(l).toMatchObject({ kind: 'ok', parent: null });
  });

  it('skips entries without a name and keeps unknown sizes and times unknown', () => {
    const l = listingFromAnswer('/x', {
      path: '/x',
      items: [{ dir: true }, { name: 'b' }, null, { name: 'd', dir: true, size: null, mtime: 12.5 }],
    });
    expect(l.kind === 'ok' && l.items).toEqual([
      { ...item('b', false), size: null, mtime: null },
      { ...item('d', true), size: null, mtime: 12.5 },
    ]);
  });

  it('takes the normal form of the path from the answer', () => {
    const l = listingFromAnswer('/srv//a/', { path: '/srv/a', parent: '/srv', items: [], ms: 1 });
    expect(l).toMatchObject({ kind: 'ok', path: '/srv/a', parent: '/srv' });
  });

  const WAIT = '10秒待っても応答がありません。ネットワークを確認してください。';
  const STILL = '前回の読み込みがまだ返ってきていません（OneDrive／ネットワーク待ち）';
  it.each([
    ['a time-out', { path: '/mnt/nas', timeout: true, error: WAIT }, { kind: 'no-answer', message: WAIT }],
    [
      'an earlier read still out',
      { path: '/mnt/nas', timeout: true, still: true, error: STILL },
      { kind: 'no-answer', message: STILL, still: true },
    ],
    ['a time-out without text', { timeout: true }, { kind: 'no-answer', message: expect.stringMatching(/応答/) }],
    [
      'a failed read',
      { path: '/mnt/nas', error: 'PermissionError: アクセスが拒否されました' },
      { kind: 'error', message: 'PermissionError: アクセスが拒否されました' },
    ],
    [
      'a missing folder argument',
      { error: 'フォルダを指定してください' },
      { kind: 'error', message: 'フォルダを指定してください' },
    ],
    ['a record without items', { path: '/mnt/nas' }, { kind: 'error', message: expect.any(String) }],
    ['nothing at all', null, { kind: 'error', message: expect.any(String) }],
  ])('reads %s', (_label, answer, expected) => {
    const l = listingFromAnswer('/mnt/nas', answer);
    expect(l).toEqual({ path: '/mnt/nas', ...expected });
  });

  it('does not mark a plain time-out as a read still out', () => {
    const l = listingFromAnswer('/mnt/nas', { path: '/mnt/nas', timeout: true, error: WAIT });
    expect(l.kind === 'no-answer' && l.still).toBeFalsy();
  });

  it('shows a calm empty state while the program has no list_dir yet', () => {
    const missing = new BridgeError('この機能（list_dir）はまだ使えません。', 'unknown_method', 'list_dir');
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

  it('orders Japanese names with numbers counted as numbers', () => {
    const xs = ['資料10', 'あいう', '資料2', 'カキク', '資料1', 'ABC', 'abd'].map((n) => item(n, false));
    const got = names(sortItems(xs, { key: 'name', desc: false }, new NameRanks()));
    expect(got.indexOf('資料1')).toBeLessThan(got.indexOf('資料2'));
    expect(got.indexOf('資料2')).toBeLessThan(got.indexOf('資料10'));
    expect(got.indexOf('ABC')).toBeLessThan(got.indexOf('abd'));
    expect(got.indexOf('あいう')).toBeLessThan(got.indexOf('カキク'));
  });

  it('sorts a refreshed folder with new names correctly, not by the ranks of the last one', () => {
    const ranks = new NameRanks();
    sortItems([item('b', false), item('d', false)], { key: 'name', desc: false }, ranks);
    const again = sortItems(
      [item('d', false), item('c', false), item('b', false), item('a', false)],
      { key: 'name', desc: false },
      ranks,
    );
    expect(names(again)).toEqual(['a', 'b', 'c', 'd']);
    const fewer = sortItems([item('d', false), item('a', false)], { key: 'name', desc: false }, ranks);
    expect(names(fewer)).toEqual(['a', 'd']);
  });

  it('puts entries of unknown size or time first when ascending, folders still on top', () => {
    const xs = [item('x', false, 5, 5), { ...item('y', false), size: null, mtime: null }, item('z', true, 0, 1)];
    expect(names(sortItems(xs, { key: 'size', desc: false }))).toEqual(['z', 'y', 'x']);
    expect(names(sortItems(xs, { key: 'mtime', desc: false }))).toEqual(['z', 'y', 'x']);
  });

  it('sorts by kind, then by name', () => {
    const xs = [item('b.xlsx', false), item('a.pdf', false), item('a.xlsx', false), item('資料', true)];
    expect(names(sortItems(xs, { key: 'type', desc: false }))).toEqual(['資料', 'a.xlsx', 'b.xlsx', 'a.pdf']);
  });

  it('sorts a folder of a hundred thousand entries by name and again by size with the kept ranks', () => {
    const many = Array.from({ length: 100000 }, (_, i) =>
      item(`データ_${(i * 7919) % 100000}.csv`, i % 50 === 0, i, i),
    );
    const ranks = new NameRanks();
    const first = sortItems(many, { key: 'name', desc: false }, ranks);
    expect(first[0].dir).toBe(true);
    const bySize = sortItems(many, { key: 'size', desc: true }, ranks);
    expect(bySize[bySize.length - 1].size).toBeLessThanOrEqual(bySize[bySize.length - 2].size!);
    // Sorting is checked here, not its speed: a loaded machine gets all the time it needs.
  }, 120_000);

  it('puts names in the same order as sorting through the collator alone', () => {
    // Pieces the collator orders unlike code units: case, kana of both kinds,
    // wide digits and letters, leading zeros, marks before digits, kanji.
    const pieces = [
      'a',
      'B',
      'b',
      'あ',
      'ア',
      'ｱ',
      'か',
      '資料',
      '検査',
      '１',
      '０２',
      '2',
      '10',
      '007',
      '_',
      '-',
      ' ',
      '.txt',
      'Ａ',
      'é',
    ];
    let seed = 12345;
    const next = () => {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed / 4294967296;
    };
    const names = new Set<string>();
    while (names.size < 3000) {
      let n = '';
      const len = 1 + Math.floor(next() * 5);
      for (let i = 0; i < len; i++) n += pieces[Math.floor(next() * pieces.length)];
      names.add(n);
    }
    const all = [...names];
    expect(sortNames(all)).toEqual([...all].sort(compareNames));
    const numbered = Array.from({ length: 2000 }, (_, i) => `記録_${(i * 7919) % 2000}.csv`);
    expect(sortNames(numbered)).toEqual([...numbered].sort(compareNames));
    // Numbered alike but for digits of other scripts next to the number.
    const padded = Array.from({ length: 2000 }, (_, i) => {
      const n = String((i * 7919) % 1000).padStart(3, '0');
      return ['記録_', '記録١', '記録_\u{1D7CF}'][i % 3] + n + ['.csv', '٣.csv', '１.csv'][i % 3];
    });
    expect(sortNames(padded)).toEqual([...padded].sort(compareNames));
  });

  it('keeps both items of a name listed twice', () => {
    const xs = [item('b', false), item('a', false), item('b', false)];
    expect(names(sortItems(xs, { key: 'name', desc: false }, new NameRanks()))).toEqual(['a', 'b', 'b']);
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
    expect(formatDate(null)).toBe('');
    expect(formatDate(t + 0.75)).toBe('2026/01/05 07:03');
  });

  it.each([
    [item('見積書.xlsx', false), 'Microsoft Excel ワークシート'],
    [item('README', false), 'ファイル'],
    [item('.bashrc', false), 'ファイル'],
    [item('data.XYZ', false), 'XYZ ファイル'],
    [item('archive.tar.gz', false), 'GZ ファイル'],
    [item('資料.pdf', true), 'ファイル フォルダ'],
  ])('names the kind of %o', (it_, name) => {
    expect(typeName(it_)).toBe(name);
  });
});
