import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toClashes } from '../bridge/api';
import { clashRows, pasteMessage, runPaste } from './fileops';
import { bytesText, createOpTracker, fraction, itemsText, restText, SHOW_AFTER_MS, toOpProgress } from './progress';

describe('reading op_progress answers', () => {
  it('takes the counters and keeps unknown totals unknown', () => {
    const p = toOpProgress({
      running: true,
      bytes_done: 8 * 1048576,
      bytes_total: null,
      items_done: 1,
      items_total: 3,
      current: '図面.dwg',
      elapsed: 2.5,
      rest: null,
    });
    expect(p).toMatchObject({ running: true, bytesTotal: null, itemsTotal: 3, current: '図面.dwg', rest: null });
    expect(bytesText(p)).toBe('8.0 MB');
    expect(itemsText(p)).toBe('1 / 3 個');
    expect(fraction(p)).toBeNull();
    expect(restText(p.rest)).toBe('残り時間を計算しています…');
  });

  it.each([
    [{ bytes_done: 10, bytes_total: 40 }, 0.25, '1 KB / 1 KB'],
    [{ bytes_done: 0, bytes_total: 0, items_done: 1, items_total: 4 }, 0.25, '0 KB / 0 KB'],
  ])('measures the bar by bytes, by items when there are no bytes (%j)', (raw, part, text) => {
    const p = toOpProgress(raw);
    expect(fraction(p)).toBe(part);
    expect(bytesText(p)).toBe(text);
  });

  it.each([
    [0.4, '残り 1 秒未満'],
    [12.2, '残り 約 13 秒'],
    [125, '残り 約 3 分'],
    [3700, '残り 約 1 時間 2 分'],
  ])('says the time left: %s s', (rest, text) => expect(restText(rest)).toBe(text));

  it('reads anything else as nothing running', () => {
    expect(toOpProgress('x')).toMatchObject({ running: false, bytesDone: 0, bytesTotal: null, current: '' });
  });
});

describe('the progress tracker', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('shows only what takes longer than a moment, polls it, and cancels it by its id', async () => {
    const tracker = createOpTracker();
    const seen: string[][] = [];
    tracker.subscribe((ops) => seen.push(ops.map((o) => `${o.title}:${o.progress?.bytesDone ?? '-'}`)));
    const api = {
      opProgress: vi.fn(async () => ({ running: true, bytes_done: 5 })),
      opCancel: vi.fn(async () => true),
    };
    let finish!: (v: string) => void;
    let usedId = '';
    const quick = tracker.track(api, 'コピー', async () => 'quick');
    await expect(quick).resolves.toBe('quick');
    const slow = tracker.track(api, '移動', (id) => {
      usedId = id;
      return new Promise<string>((ok) => (finish = ok));
    });
    await vi.advanceTimersByTimeAsync(SHOW_AFTER_MS - 1);
    expect(seen.at(-1)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(seen.at(-1)).toEqual(['移動:5']);
    expect(api.opProgress).toHaveBeenCalledWith(usedId);
    tracker.cancel(usedId);
    expect(api.opCancel).toHaveBeenCalledWith(usedId);
    finish('done');
    await expect(slow).resolves.toBe('done');
    expect(seen.at(-1)).toEqual([]);
    // The quick one was never shown nor polled.
    expect(seen.flat().some((s) => s.startsWith('コピー'))).toBe(false);
  });
});

describe('a stopped paste', () => {
  it('sends its id with the paste and says it was stopped', async () => {
    const api = {
      pasteConflicts: vi.fn(async () => []),
      paste: vi.fn(async () => ({ done: 1, errors: [], cancelled: true })),
    };
    const out = await runPaste(
      api,
      { mode: 'copy', paths: ['/a/x', '/a/y'] },
      '/b',
      async () => null,
      (work) => work('op-1'),
    );
    expect(api.paste).toHaveBeenCalledWith(['/a/x', '/a/y'], '/b', 'copy', 'rename', 'op-1');
    expect(out.kind === 'done' && pasteMessage(out.result)).toEqual({
      text: '貼り付けを中止しました（1 個の項目は貼り付け済みです）',
      tone: 'ok',
    });
  });
});

describe('the overwrite question', () => {
  it('describes both sides and marks the newer one', () => {
    const details = toClashes([
      {
        name: '報告.xlsx',
        src: { dir: false, size: 2048, mtime: Date.UTC(2026, 11, 2, 1, 0) / 1000 },
        dst: { dir: false, size: 1024, mtime: Date.UTC(2026, 11, 1, 1, 0) / 1000 },
      },
      { name: '資料', src: { dir: true, size: null, mtime: null }, dst: null },
      { bogus: true },
    ]);
    const rows = clashRows(['報告.xlsx', '資料', '不明.txt'], details);
    expect(rows.map((r) => [r.name, r.newer])).toEqual([
      ['報告.xlsx', 'src'],
      ['資料', null],
      ['不明.txt', null],
    ]);
    expect(rows[0].src).toMatch(/^2 KB　2026\/12\/0[12] \d\d:\d\d$/);
    expect(rows[1]).toMatchObject({ src: 'フォルダ', dst: '（読み取れません）' });
    expect(rows[2]).toMatchObject({ src: '', dst: '' });
  });
});
