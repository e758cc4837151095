import { describe, expect, it } from 'vitest';
import { countText, emptyText, formatUpdated, importSummary, listSample } from './format';

describe('countText', () => {
  it.each<[number, number | null, boolean, string]>([
    [15, 15, false, '15 件'],
    [0, 0, false, '0 件'],
    [3, 15, true, '3 件（全 15 件中）'],
    [0, 15, true, '0 件（全 15 件中）'],
    [3, null, true, '3 件'],
    // a total read before entries were added cannot be below what is shown
    [16, 15, true, '16 件'],
  ])('%i of %s, filtered=%s → %s', (shown, total, filtered, want) => {
    expect(countText(shown, total, filtered)).toBe(want);
  });
});

describe('emptyText', () => {
  it.each([
    ['', '', 'FAQ はまだありません。「追加」から作れます。'],
    ['  ', '', 'FAQ はまだありません。「追加」から作れます。'],
    ['印刷', '', '「印刷」に合う FAQ はありません。'],
    [' 印刷 ', '設定', '「印刷」に合う FAQ はありません。'],
    ['', '設定', '分類「設定」の FAQ はありません。'],
  ])('%j / %j', (q, cat, want) => {
    expect(emptyText(q, cat)).toBe(want);
  });
});

describe('formatUpdated', () => {
  const local = new Date(2024, 4, 1, 9, 5, 7);
  it.each<[string | number | null | undefined, string]>([
    ['2024-05-01 10:20:33', '2024/05/01 10:20'],
    ['2024-05-01T10:20:33', '2024/05/01 10:20'],
    ['2024-5-1 7:02', '2024/05/01 07:02'],
    ['2024/05/01', '2024/05/01'],
    [local.getTime(), '2024/05/01 09:05'],
    [Math.floor(local.getTime() / 1000), '2024/05/01 09:05'],
    [String(Math.floor(local.getTime() / 1000)), '2024/05/01 09:05'],
    ['昨日', '昨日'],
    ['', ''],
    [null, ''],
    [undefined, ''],
    [0, ''],
  ])('%j → %s', (v, want) => {
    expect(formatUpdated(v)).toBe(want);
  });

  it('converts a time with a zone to this PC’s', () => {
    const d = new Date('2024-05-01T01:20:00Z');
    const pad = (n: number) => String(n).padStart(2, '0');
    const want = `${d.getFullYear()}/${pad(d.getMonth() + 1)}/${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
    expect(formatUpdated('2024-05-01T01:20:00Z')).toBe(want);
  });
});

describe('listSample', () => {
  it.each<[string[], number, string[], number]>([
    [['a'], 5, ['a'], 0],
    [['a', 'b', 'c'], 2, ['a', 'b'], 1],
    [[], 5, [], 0],
  ])('%j max %i', (qs, max, shown, more) => {
    expect(listSample(qs, max)).toEqual({ shown, more });
  });
});

describe('importSummary', () => {
  it.each<[Record<string, unknown>, string]>([
    [{ added: 3, updated: 1, skipped: 2 }, '取り込みました（追加 3 件・上書き 1 件・そのまま 2 件）'],
    [{ added: 0, skipped: 4 }, '取り込みました（そのまま 4 件）'],
    [{ added: '3' }, '取り込みました'],
    [{}, '取り込みました'],
  ])('%j', (reply, want) => {
    expect(importSummary(reply)).toBe(want);
  });
});
