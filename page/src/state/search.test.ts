import { describe, expect, it } from 'vitest';
import {
  aboutTime,
  estimateIsLong,
  estimateText,
  groupRows,
  nextHitRow,
  placeText,
  progressRatio,
  progressText,
  relFolder,
  scopeText,
  splitByCols,
  summaryNotes,
  summaryText,
  toGrepEstimate,
  toGrepInfo,
  toGrepProgress,
  toGrepResult,
  toHit,
  type GrepHit,
} from './search';

const hit = (over: Partial<GrepHit> & { path: string }): GrepHit => ({
  name: over.path.split('/').pop()!,
  rel: over.path.split('/').pop()!,
  line: 1,
  cols: [],
  text: '',
  isdir: false,
  ocr: false,
  cell: '',
  raw: null,
  ...over,
});

describe('reading the answers', () => {
  it('takes a full result record with every field', () => {
    const raw = {
      ok: true,
      folder: '/w',
      hits: [
        { path: '/w/a.txt', name: 'a.txt', rel: 'a.txt', line: 3, cols: [[0, 2]], text: 'ab c' },
        {
          path: '/w/b.xlsx',
          name: 'b.xlsx',
          rel: 'sub/b.xlsx',
          line: 3,
          cols: [[1, 2]],
          text: 'x',
          sheet: 'S',
          cell: 'S!B3',
        },
      ],
      files: 5,
      matched_files: 2,
      skipped: ['c.txt（大きすぎる）'],
      truncated: true,
      cancelled: false,
      exts: ['.txt'],
      ocr_new: 1,
      ms: 1234,
    };
    const r = toGrepResult(raw);
    expect(r).toMatchObject({
      ok: true,
      folder: '/w',
      files: 5,
      matchedFiles: 2,
      truncated: true,
      ocrNew: 1,
      ms: 1234,
    });
    if (!r.ok) throw new Error('not ok');
    expect(r.skipped).toEqual(['c.txt（大きすぎる）']);
    expect(r.hits.map((h) => [h.rel, h.line, h.cols, h.cell])).toEqual([
      ['a.txt', 3, [[0, 2]], ''],
      ['sub/b.xlsx', 3, [[1, 2]], 'S!B3'],
    ]);
    // grep_open gets the record back exactly as it came, sheet included.
    expect(r.hits[1].raw).toBe(raw.hits[1]);
  });

  it.each([
    [
      'a failure with its message',
      { ok: false, message: 'フォルダが見つかりません: /x' },
      'フォルダが見つかりません: /x',
    ],
    ['a failure without a message', { ok: false }, '検索の結果を読み取れませんでした'],
    ['no record at all', null, '検索の結果を読み取れませんでした'],
    ['a string', 'oops', '検索の結果を読み取れませんでした'],
    ['ok not exactly true', { ok: 1, hits: [] }, '検索の結果を読み取れませんでした'],
  ])('a result that is %s is an error', (_l, raw, message) => {
    expect(toGrepResult(raw)).toEqual({ ok: false, message });
  });

  it('fills bad or missing fields of a result with harmless values', () => {
    const r = toGrepResult({ ok: true, hits: 'x', files: -3, matched_files: 'two', skipped: [1, 's'], ms: NaN });
    expect(r).toEqual({
      ok: true,
      folder: '',
      hits: [],
      files: 0,
      matchedFiles: 0,
      skipped: ['s'],
      truncated: false,
      cancelled: false,
      exts: [],
      ocrNew: 0,
      ms: 0,
    });
  });

  it.each([
    ['no path', { name: 'a', line: 1 }, null],
    ['not a record', 7, null],
    [
      'bad columns and line',
      { path: 'C:\\w\\a.txt', line: '3', cols: [[1, 2], [3], ['a', 4], 5, [1.5, 2]], isdir: 'yes' },
      { name: 'a.txt', rel: 'a.txt', line: 0, cols: [[1, 2]], text: '', isdir: false, ocr: false, cell: '' },
    ],
    [
      'an image hit',
      { path: '/w/s.png', name: 's.png', rel: 's.png', line: 12, cols: [], text: 't', ocr: true, cell: 'OCR 12' },
      { name: 's.png', line: 12, ocr: true, cell: 'OCR 12' },
    ],
  ])('a hit with %s', (_l, raw, want) => {
    const h = toHit(raw);
    if (want === null) expect(h).toBeNull();
    else expect(h).toMatchObject(want);
  });

  it('reads grep_info, the estimate and the progress, defaulting what is wrong', () => {
    expect(toGrepInfo({ exts: ['.txt', 3], image_exts: '.png', max: 2000, editor: 'sakura.exe' })).toEqual({
      exts: ['.txt'],
      imageExts: [],
      max: 2000,
      editor: 'sakura.exe',
      ocr: { ready: true, why: '' },
    });
    expect(toGrepInfo(undefined)).toEqual({
      exts: [],
      imageExts: [],
      max: 0,
      editor: '',
      ocr: { ready: true, why: '' },
    });
    expect(toGrepInfo({ ocr: { ready: false, why: 'Tesseract に日本語がない' } }).ocr).toEqual({
      ready: false,
      why: 'Tesseract に日本語がない',
    });
    expect(toGrepInfo({ ocr: { ready: false } }).ocr).toEqual({ ready: false, why: 'この PC では文字認識が使えない' });
    expect(
      toGrepEstimate({
        ok: true,
        files: 103,
        seconds: 5.8,
        kinds: [
          { kind: 'text', label: 'テキスト', n: 100 },
          { kind: 'book', n: 2 },
          { kind: 'pdf', label: 'PDF', n: 0 },
          'x',
        ],
      }),
    ).toEqual({
      ok: true,
      files: 103,
      seconds: 5.8,
      kinds: [
        { kind: 'text', label: 'テキスト', n: 100 },
        { kind: 'book', label: 'book', n: 2 },
      ],
    });
    expect(toGrepEstimate({ ok: false, message: 'm' })).toEqual({ ok: false, message: 'm' });
    expect(toGrepEstimate(null)).toEqual({ ok: false, message: '所要時間を見積もれませんでした' });
    expect(toGrepProgress({ running: false })).toEqual({ running: false, done: 0, total: 0, elapsed: 0, rest: 0 });
    expect(toGrepProgress({ running: true, done: 4, total: 10, elapsed: 1.5, rest: -2 })).toEqual({
      running: true,
      done: 4,
      total: 10,
      elapsed: 1.5,
      rest: 0,
    });
  });
});

describe('highlighting a line by its UTF-16 pairs', () => {
  const marked = (text: string, cols: [number, number][]) =>
    splitByCols(text, cols)
      .map((s) => (s.hit ? `[${s.text}]` : s.text))
      .join('');

  it.each([
    ['one match', 'abcdef', [[2, 4]], 'ab[cd]ef'],
    [
      'two matches, left to right',
      'abcabc',
      [
        [0, 1],
        [3, 4],
      ],
      '[a]bc[a]bc',
    ],
    [
      'pairs given out of order',
      'abcabc',
      [
        [3, 4],
        [0, 1],
      ],
      '[a]bc[a]bc',
    ],
    [
      'overlapping pairs merge',
      'abcdef',
      [
        [1, 3],
        [2, 5],
      ],
      'a[bcde]f',
    ],
    [
      'touching pairs merge',
      'abcdef',
      [
        [1, 3],
        [3, 4],
      ],
      'a[bcd]ef',
    ],
    ['the whole line', 'abc', [[0, 3]], '[abc]'],
    ['no pairs', 'abc', [], 'abc'],
    ['a pair past the cut text is dropped', 'abc', [[5, 7]], 'abc'],
    ['a pair running over the end is cut', 'abc', [[1, 9]], 'a[bc]'],
    [
      'an empty or reversed pair is dropped',
      'abc',
      [
        [1, 1],
        [2, 1],
      ],
      'abc',
    ],
    ['a negative start counts from the line start', 'abc', [[-2, 1]], '[a]bc'],
    // 𠮷 is two UTF-16 units: "abc" after it starts at 2.
    ['after a character above U+FFFF', '𠮷abc', [[2, 5]], '𠮷[abc]'],
    ['the wide character itself', 'x𠮷y', [[1, 3]], 'x[𠮷]y'],
    ['an edge inside a surrogate pair keeps the character whole', 'x𠮷y', [[2, 4]], 'x[𠮷y]'],
    ['an end inside a surrogate pair keeps the character whole', 'x𠮷y', [[0, 2]], '[x𠮷]y'],
    ['Japanese text', '見積書の金額', [[3, 6]], '見積書[の金額]'],
  ] as [string, string, [number, number][], string][])('%s', (_l, text, cols, want) => {
    expect(marked(text, cols)).toBe(want);
  });

  it('loses no character of the line whatever the pairs', () => {
    const text = 'a𠮷bc𠮷d';
    for (const cols of [
      [[0, 100]],
      [
        [1, 2],
        [2, 6],
      ],
      [[3, 3]],
      [
        [6, 9],
        [0, 1],
      ],
    ] as [number, number][][])
      expect(
        splitByCols(text, cols)
          .map((s) => s.text)
          .join(''),
      ).toBe(text);
  });

  it('gives one plain piece for an empty line', () => {
    expect(splitByCols('', [[0, 1]])).toEqual([{ text: '', hit: false }]);
  });
});

describe('grouping hits by file', () => {
  const a1 = hit({ path: '/w/a.txt', rel: 'a.txt', line: 1 });
  const b1 = hit({ path: '/w/sub/deep/b.txt', rel: 'sub/deep/b.txt', line: 4 });
  const a2 = hit({ path: '/w/a.txt', rel: 'a.txt', line: 9 });
  const b2 = hit({ path: '/w/sub/deep/b.txt', rel: 'sub/deep/b.txt', line: 7 });

  it('puts each file header with its count above its hits, in the order found', () => {
    const rows = groupRows([a1, a2, b1, b2], false);
    expect(
      rows.map((r) => (r.kind === 'file' ? `${r.name}@${r.folder}:${r.count}` : `${r.hit.line}#${r.index}`)),
    ).toEqual(['a.txt@:2', '1#0', '9#1', 'b.txt@sub/deep:2', '4#2', '7#3']);
  });

  it('keeps a file met again later under its first header', () => {
    const rows = groupRows([a1, b1, a2], false);
    expect(rows.map((r) => (r.kind === 'file' ? r.name : r.index))).toEqual(['a.txt', 0, 2, 'b.txt', 1]);
  });

  it('lists name-mode hits on their own, without headers', () => {
    const d = hit({ path: '/w/資料', rel: '資料', line: 0, isdir: true });
    expect(groupRows([d, a1], true).map((r) => r.kind)).toEqual(['hit', 'hit']);
  });

  it('moves between hits over the headers', () => {
    const rows = groupRows([a1, a2, b1], false); // file, hit, hit, file, hit
    expect([nextHitRow(rows, -1, 1), nextHitRow(rows, 2, 1), nextHitRow(rows, 4, 1), nextHitRow(rows, 4, -1)]).toEqual([
      1, 4, -1, 2,
    ]);
    expect(nextHitRow(rows, 1, -1)).toBe(-1);
  });

  it.each([
    ['sub/deep/b.txt', 'sub/deep'],
    ['sub\\b.txt', 'sub'],
    ['b.txt', ''],
  ])('the folder of %s is %s', (rel, folder) => {
    expect(relFolder(rel)).toBe(folder);
  });

  it.each([
    ['a text line', { line: 12 }, '12 行'],
    ['a cell', { line: 3, cell: 'Sheet1!B3' }, 'Sheet1!B3'],
    ['a PDF line', { line: 2, cell: 'p.3' }, 'p.3 2 行'],
    ['an image line', { line: 12, cell: 'OCR 12', ocr: true }, 'OCR 12'],
    ['a name', { line: 0 }, ''],
  ])('the place of %s', (_l, over, want) => {
    expect(placeText(hit({ path: '/w/x', ...over }))).toBe(want);
  });
});

describe('wording', () => {
  it.each([
    [0, '約 1 秒'],
    [0.4, '約 1 秒'],
    [5.8, '約 6 秒'],
    [59, '約 59 秒'],
    [60, '約 1 分'],
    [150, '約 3 分'],
    [3600, '約 60 分'],
    [-3, '約 1 秒'],
  ])('%s seconds read %s', (s, want) => {
    expect(aboutTime(s)).toBe(want);
  });

  it.each([
    [1999, 9.9, false],
    [2000, 0.1, true],
    [10, 10, true],
    [0, 0, false],
  ])('an estimate of %s files and %s seconds is long: %s', (files, seconds, long) => {
    expect(estimateIsLong({ files, seconds })).toBe(long);
  });

  it('spells out the estimate per kind with its labels', () => {
    expect(
      estimateText({
        files: 2103,
        seconds: 125,
        kinds: [
          { kind: 'text', label: 'テキスト', n: 2100 },
          { kind: 'book', label: 'Excel', n: 2 },
          { kind: 'img_new', label: '画像（初めて読む）', n: 1 },
        ],
      }),
    ).toEqual({ kinds: 'テキスト 2,100・Excel 2・画像（初めて読む） 1', total: '2,103 ファイル・約 2 分' });
  });

  it.each([
    ['before the file list is made', null, null, '対象のファイルを数えています…'],
    [
      'a record of no running search',
      { running: false, done: 9, total: 9, elapsed: 1, rest: 0 },
      null,
      '対象のファイルを数えています…',
    ],
    [
      'half way',
      { running: true, done: 50, total: 100, elapsed: 3.04, rest: 12.2 },
      0.5,
      '50 / 100 ファイル・経過 3.0 秒・残り 約 13 秒',
    ],
    [
      'all read',
      { running: true, done: 1200, total: 1200, elapsed: 70, rest: 0 },
      1,
      '1,200 / 1,200 ファイル・経過 70.0 秒',
    ],
    ['an empty folder', { running: true, done: 0, total: 0, elapsed: 0, rest: 0 }, null, '0 / 0 ファイル・経過 0.0 秒'],
  ])('progress %s', (_l, p, ratio, text) => {
    expect(progressRatio(p)).toBe(ratio);
    expect(progressText(p)).toBe(text);
  });

  it.each([
    [{ truncated: false, cancelled: false, ms: 40 }, '3 件 / 2 ファイル（10 ファイルを検索・0.04 秒）', []],
    [
      { truncated: true, cancelled: false, ms: 12345 },
      '3 件 / 2 ファイル（10 ファイルを検索・12.3 秒）',
      ['上限に達したため打ち切りました'],
    ],
    [
      { truncated: false, cancelled: true, ms: 1500 },
      '3 件 / 2 ファイル（10 ファイルを検索・1.50 秒）',
      ['中止しました'],
    ],
    [
      { truncated: false, cancelled: false, ms: 9000, ocrNew: 2 },
      '3 件 / 2 ファイル（10 ファイルを検索・画像 2 枚を新しく読み取り・9.00 秒）',
      [],
    ],
  ])('summary %#', (over, text, notes) => {
    const r = { hits: [1, 2, 3], matchedFiles: 2, files: 10, ...over };
    expect(summaryText(r)).toBe(text);
    expect(summaryNotes(r)).toEqual(notes);
  });

  it('names the extensions searched and the hit limit', () => {
    const info = {
      exts: ['.txt', '.md', '.csv', '.png'],
      imageExts: ['.png', '.jpg'],
      max: 2000,
      editor: '',
      ocr: { ready: true, why: '' },
    };
    expect(scopeText(info, false, 3)).toEqual({
      line: '対象: .txt .md .csv … / 上限 2000 件',
      tip: '.txt .md .csv .png',
    });
    expect(scopeText(info, true, 8)).toEqual({
      line: '対象: .txt .md .csv .png .jpg / 上限 2000 件',
      tip: '.txt .md .csv .png .jpg',
    });
  });
});
