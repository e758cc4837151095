import { describe, expect, it } from 'vitest';
import type { ClipAnswer } from '../bridge/api';
import type { InternalClipboard } from './fileops';
import { DROP_TARGET_MS, dropMessage, pasteSource, planDrop } from './transfer';

describe('what a paste pastes', () => {
  const ours: InternalClipboard = { mode: 'move', paths: ['/a/ours.txt'] };
  const sys = (paths: string[], mode: 'copy' | 'move' = 'copy', err?: string): ClipAnswer =>
    err === undefined ? { paths, mode } : { paths, mode, err };

  it.each<[string, ClipAnswer | null, InternalClipboard | null, ReturnType<typeof pasteSource>]>([
    [
      'files on the system clipboard win over our own',
      sys(['/x/a', '/x/b'], 'copy'),
      ours,
      { kind: 'clip', from: 'system', clip: { mode: 'copy', paths: ['/x/a', '/x/b'] } },
    ],
    [
      'a cut made in another program stays a move',
      sys(['/x/a'], 'move'),
      null,
      { kind: 'clip', from: 'system', clip: { mode: 'move', paths: ['/x/a'] } },
    ],
    [
      'a readable clipboard without files means nothing to paste, even with our own',
      sys([]),
      ours,
      { kind: 'nothing' },
    ],
    [
      'an unreadable clipboard falls back to our own',
      sys([], 'copy', 'ディスプレイがありません'),
      ours,
      { kind: 'clip', from: 'internal', clip: ours },
    ],
    ['a failed call falls back to our own', null, ours, { kind: 'clip', from: 'internal', clip: ours }],
    ['unreadable and nothing of our own', sys([], 'copy', 'x'), null, { kind: 'nothing' }],
    ['a failed call and an empty clipboard of our own', null, { mode: 'copy', paths: [] }, { kind: 'nothing' }],
  ])('%s', (_, answer, internal, want) => {
    expect(pasteSource(answer, internal)).toEqual(want);
  });
});

describe('where a drop lands and what it does', () => {
  const now = 1_000_000;
  const onRow = (folder: string, ago = 100) => ({ folder, at: now - ago });

  it.each([
    [
      'files from outside are copied into the folder on screen',
      ['/tmp/a.txt', '/tmp/b.txt'],
      false,
      '/home/u',
      null,
      { dest: '/home/u', mode: 'copy', paths: ['/tmp/a.txt', '/tmp/b.txt'], skipped: 0 },
    ],
    [
      'our own rows dropped back are moved',
      ['/home/u/a.txt'],
      true,
      '/home/u/x',
      null,
      { dest: '/home/u/x', mode: 'move', paths: ['/home/u/a.txt'], skipped: 0 },
    ],
    [
      'a folder row under the pointer is the destination',
      ['/home/u/a.txt'],
      true,
      '/home/u',
      onRow('/home/u/資料'),
      { dest: '/home/u/資料', mode: 'move', paths: ['/home/u/a.txt'], skipped: 0 },
    ],
    [
      'a stale row target is ignored',
      ['/tmp/a.txt'],
      false,
      '/home/u',
      onRow('/home/u/資料', DROP_TARGET_MS + 1),
      { dest: '/home/u', mode: 'copy', paths: ['/tmp/a.txt'], skipped: 0 },
    ],
    [
      'rows dropped back into their own folder do nothing',
      ['/home/u/a.txt', '/home/u/b'],
      true,
      '/home/u',
      null,
      { dest: '/home/u', mode: 'move', paths: [], skipped: 2 },
    ],
    [
      'a folder dropped on itself is left alone, the rest moves in',
      ['/home/u/資料', '/home/u/a.txt'],
      true,
      '/home/u',
      onRow('/home/u/資料'),
      { dest: '/home/u/資料', mode: 'move', paths: ['/home/u/a.txt'], skipped: 1 },
    ],
    [
      'a folder dropped into its own subfolder is left alone',
      ['/home/u'],
      true,
      '/home/u/資料',
      null,
      { dest: '/home/u/資料', mode: 'move', paths: [], skipped: 1 },
    ],
    [
      'Windows paths compare without case',
      ['C:\\Data\\A.TXT', 'D:\\x.txt'],
      false,
      'c:\\data',
      null,
      { dest: 'c:\\data', mode: 'copy', paths: ['D:\\x.txt'], skipped: 1 },
    ],
    [
      'a path dropped twice is done once',
      ['/tmp/a', '/tmp/a'],
      false,
      '/home/u',
      null,
      { dest: '/home/u', mode: 'copy', paths: ['/tmp/a'], skipped: 1 },
    ],
  ] as const)('%s', (_, paths, inner, current, target, want) => {
    expect(planDrop(paths, inner, current, target, now)).toEqual(want);
  });

  it('has nowhere to go without a folder on screen or under the pointer', () => {
    expect(planDrop(['/tmp/a'], false, '', null, now)).toBeNull();
    expect(planDrop(['/tmp/a'], false, '', onRow('/home/u'), now)?.dest).toBe('/home/u');
  });
});

describe('what the user is told after a drop', () => {
  it.each([
    ['copy', { done: 3, errors: [] }, 'ok', '3 個の項目をコピーしました'],
    ['move', { done: 1, errors: [] }, 'ok', '1 個の項目を移動しました'],
    [
      'move',
      { done: 1, errors: ['b.txt: 使用中です'] },
      'error',
      '1 個の項目を移動しました。次の項目は移動できませんでした：\nb.txt: 使用中です',
    ],
    [
      'copy',
      { done: 0, errors: Array.from({ length: 10 }, (_, i) => `f${i}`) },
      'error',
      'コピーできませんでした：\nf0\nf1\nf2\nf3\nf4\nf5\nf6\nf7\n…ほか 2 件',
    ],
  ] as const)('%s %j', (mode, r, tone, text) => {
    expect(dropMessage(mode, { done: r.done, errors: [...r.errors] })).toEqual({ tone, text });
  });
});
