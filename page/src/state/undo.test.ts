import { describe, expect, it } from 'vitest';
import type { TrashItem } from '../bridge/api';
import { moveBackPlan, pasteEntry, pushUndo, trashedBy, undoneMessage, type UndoEntry } from './undo';

describe('pushUndo', () => {
  it('keeps the last entries in order and drops the oldest past the limit', () => {
    let s: UndoEntry[] = [];
    for (let i = 0; i < 25; i++) s = pushUndo(s, { kind: 'copy', placed: [`/d/${i}`] });
    expect(s).toHaveLength(20);
    expect(s[0]).toEqual({ kind: 'copy', placed: ['/d/5'] });
    expect(s[19]).toEqual({ kind: 'copy', placed: ['/d/24'] });
  });
});

describe('pasteEntry', () => {
  const sources = ['/a/x.txt', '/a/y'];
  it.each([
    [
      'a copy keeps where the copies are',
      'copy',
      { done: 2, errors: [], placed: ['/b/x.txt', '/b/y'] },
      { kind: 'copy', placed: ['/b/x.txt', '/b/y'] },
    ],
    [
      'a move pairs each source with where it landed',
      'move',
      { done: 2, errors: [], placed: ['/b/x (2).txt', '/b/y'] },
      {
        kind: 'move',
        items: [
          { from: '/a/x.txt', to: '/b/x (2).txt' },
          { from: '/a/y', to: '/b/y' },
        ],
      },
    ],
    ['an answer without placed leaves nothing', 'copy', { done: 2, errors: [] }, null],
    ['a paste with failures leaves nothing', 'move', { done: 1, errors: ['y: だめ'], placed: ['/b/x.txt'] }, null],
    [
      'a path outside the destination leaves nothing',
      'copy',
      { done: 2, errors: [], placed: ['/b/x.txt', '/b/'] },
      null,
    ],
    ['a move onto its own place leaves nothing', 'move', { done: 2, errors: [], placed: ['/a/x.txt', '/a/y'] }, null],
  ] as const)('%s', (_, mode, result, want) => {
    expect(pasteEntry(mode, sources, result, '/b')).toEqual(want);
  });
});

describe('moveBackPlan', () => {
  const world = (paths: string[]) => (p: string) => paths.includes(p);
  it('groups by the folder the items came from and renames numbered names back', () => {
    const plan = moveBackPlan(
      [
        { from: '/a/x.txt', to: '/b/x (2).txt' },
        { from: '/a/y', to: '/b/y' },
        { from: '/c/z', to: '/b/z' },
      ],
      world(['/b/x (2).txt', '/b/y', '/b/z']),
    );
    expect(plan).toEqual([
      { folder: '/a', paths: ['/b/x (2).txt', '/b/y'], renames: [{ at: '/a/x (2).txt', name: 'x.txt' }] },
      { folder: '/c', paths: ['/b/z'], renames: [] },
    ]);
  });
  it.each([
    ['the moved item is gone', ['/b/y']],
    ['something new stands at the old place', ['/b/x.txt', '/a/x.txt']],
  ])('refuses when %s', (_, present) => {
    expect(moveBackPlan([{ from: '/a/x.txt', to: '/b/x.txt' }], world(present))).toBeNull();
  });
  it('refuses when the numbered name is taken at the old place', () => {
    expect(
      moveBackPlan([{ from: '/a/x.txt', to: '/b/x (2).txt' }], world(['/b/x (2).txt', '/a/x (2).txt'])),
    ).toBeNull();
  });
});

describe('trashedBy', () => {
  const item = (id: string, orig: string, deleted: number | null): TrashItem => ({
    id,
    name: orig.split('/').pop()!,
    orig_path: orig,
    deleted,
    dir: false,
    size: 1,
  });
  const items = [
    item('t1', '/a/x.txt', 1000),
    item('t2', '/a/x.txt', 2000),
    item('t3', '/a/x.txt', 2001),
    item('t4', '/a/y.txt', 2000),
  ];
  it('picks the newest item from each place deleted within the time, whole seconds allowed', () => {
    expect(trashedBy(items, { paths: ['/a/x.txt', '/a/y.txt'], after: 1999.6, before: 2000.4 })).toEqual(['t3', 't4']);
  });
  it('answers null when an item is no longer there or was deleted at another time', () => {
    expect(trashedBy(items, { paths: ['/a/z.txt'], after: 2000, before: 2000 })).toBeNull();
    expect(trashedBy(items, { paths: ['/a/y.txt'], after: 3000, before: 3001 })).toBeNull();
  });
});

describe('undoneMessage', () => {
  it('names what was taken back', () => {
    expect(undoneMessage({ kind: 'rename', folder: '/a', from: 'x', to: 'y' })).toBe('名前の変更を元に戻しました');
    expect(undoneMessage({ kind: 'delete', paths: [], after: 0, before: 0 })).toBe('削除を元に戻しました');
  });
});
