import { describe, expect, it } from 'vitest';
import { toItem, toList, toOutcome } from './model';

describe('toItem', () => {
  it.each<[string, unknown, ReturnType<typeof toItem>]>([
    [
      'a full entry',
      { id: 7, question: ' 印刷は？ ', answer: '# A\n', category: '使い方', sort_order: 3, updated_at: '2024-05-01' },
      { id: 7, question: '印刷は？', answer: '# A\n', category: '使い方', sortOrder: 3, updatedAt: '2024-05-01' },
    ],
    [
      'missing fields take defaults',
      { id: '12' },
      { id: 12, question: '', answer: '', category: '', sortOrder: 4, updatedAt: null },
    ],
    [
      'wrong types are ignored',
      { id: 5, question: null, answer: 42, category: ['x'], sort_order: 'a', updated_at: {} },
      { id: 5, question: '', answer: '42', category: '', sortOrder: 4, updatedAt: null },
    ],
    ['no id, no entry', { question: 'Q' }, null],
    ['an id that is no number', { id: 'abc' }, null],
    ['not an object', 'Q', null],
  ])('%s', (_name, raw, want) => {
    expect(toItem(raw, 4)).toEqual(want);
  });
});

describe('toList', () => {
  it('reads what is there and leaves out the rest', () => {
    const list = toList({
      items: [{ id: 1, question: 'A' }, { id: 1, question: 'again' }, 'junk', { id: 2, question: 'B' }],
      categories: ['使い方', '', '使い方', { name: '設定' }, 3],
      image_base: '/srv/faq/images',
    });
    expect(list.items.map((i) => [i.id, i.question])).toEqual([
      [1, 'A'],
      [2, 'B'],
    ]);
    expect(list.categories).toEqual(['使い方', '設定', '3']);
    expect(list.imageBase).toBe('/srv/faq/images');
    expect(list.total).toBeNull();
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['an array', []],
    ['items of the wrong kind', { items: 'x', categories: 'y' }],
  ])('an odd reply (%s) is an empty list', (_name, raw) => {
    expect(toList(raw)).toEqual({ items: [], categories: [], imageBase: '', total: null });
  });
});

describe('toOutcome', () => {
  it.each<[unknown, boolean, string, boolean]>([
    [{ ok: true, message: '保存しました' }, true, '保存しました', false],
    [{ ok: false, canceled: true }, false, '', true],
    [{ ok: 'yes' }, false, '', false],
    [undefined, false, '', false],
  ])('%j', (raw, ok, message, canceled) => {
    expect(toOutcome(raw)).toMatchObject({ ok, message, canceled });
  });
});
