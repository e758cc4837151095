import { describe, expect, it } from 'vitest';
import type { InstallOption } from './config';
import {
  appendLog,
  buildOpts,
  clampProgress,
  initialChecked,
  lineText,
  logKind,
  readAnswer,
  readPicked,
  type LogLine,
} from './format';

describe('clampProgress', () => {
  it.each<[unknown, number | null]>([
    [0, 0],
    [42, 42],
    [100, 100],
    [-5, 0],
    [250, 100],
    [33.4, 33],
    [66.6, 67],
    [Infinity, 100],
    [-Infinity, 0],
    [Number.NaN, null],
    ['50', null],
    [null, null],
    [undefined, null],
    [{}, null],
  ])('%j → %j', (v, want) => {
    expect(clampProgress(v)).toBe(want);
  });
});

describe('logKind and lineText', () => {
  it.each<[unknown, 'warn' | 'ok' | null]>([
    ['warn', 'warn'],
    ['ok', 'ok'],
    [null, null],
    [undefined, null],
    ['error', null],
    ['WARN', null],
    [1, null],
  ])('kind %j → %j', (v, want) => {
    expect(logKind(v)).toBe(want);
  });

  it.each<[unknown, string]>([
    ['インストール先: /opt', 'インストール先: /opt'],
    ['　既存を残す: zelmo_app.ini', '　既存を残す: zelmo_app.ini'],
    ['a\nb', 'a\nb'],
    ['', ''],
    [12, '12'],
    [false, 'false'],
    [null, ''],
    [undefined, ''],
    [{ text: 'x' }, ''],
  ])('text %j → %j', (v, want) => {
    expect(lineText(v)).toBe(want);
  });
});

describe('appendLog', () => {
  const line = (id: number): LogLine => ({ id, text: `line ${id}`, kind: null });
  const lines = (...ids: number[]) => ids.map(line);

  it.each<[string, LogLine[], number, number[]]>([
    ['to an empty log', [], 5, [1]],
    ['below the limit', lines(1, 2), 5, [1, 2, 3]],
    ['reaching the limit', lines(1, 2, 3, 4), 5, [1, 2, 3, 4, 5]],
    ['past the limit the oldest drop off', lines(1, 2, 3, 4, 5), 5, [2, 3, 4, 5, 6]],
    ['a log already over the limit is cut back', lines(1, 2, 3, 4, 5, 6, 7), 3, [6, 7, 8]],
    ['a limit of one keeps the newest', lines(1, 2), 1, [3]],
  ])('%s', (_name, before, limit, want) => {
    const next = appendLog(before, line(want[want.length - 1]!), limit);
    expect(next.map((l) => l.id)).toEqual(want);
  });

  it('leaves the old array alone', () => {
    const before = lines(1, 2);
    appendLog(before, line(3), 2);
    expect(before.map((l) => l.id)).toEqual([1, 2]);
  });
});

describe('buildOpts', () => {
  const options: InstallOption[] = [
    { key: 'desktop', label: 'D', default: true, sub: '' },
    { key: 'startmenu', label: 'S', default: true, sub: '' },
    { key: 'autostart', label: 'A', default: false, sub: '' },
  ];
  it.each<[string, Record<string, unknown>, Record<string, boolean>]>([
    ['nothing touched sends the defaults', {}, { desktop: true, startmenu: true, autostart: false }],
    [
      'unticked and ticked boxes are sent as set',
      { desktop: false, autostart: true },
      {
        desktop: false,
        startmenu: true,
        autostart: true,
      },
    ],
    [
      'keys of no option are not sent',
      { desktop: false, other: true },
      {
        desktop: false,
        startmenu: true,
        autostart: false,
      },
    ],
    [
      'a value that is not a boolean counts as untouched',
      { desktop: 'no', autostart: 1 },
      {
        desktop: true,
        startmenu: true,
        autostart: false,
      },
    ],
    [
      'inherited names are not taken for ticks',
      Object.create({ desktop: false }) as Record<string, unknown>,
      {
        desktop: true,
        startmenu: true,
        autostart: false,
      },
    ],
  ])('%s', (_name, checked, want) => {
    expect(buildOpts(options, checked as Record<string, boolean>)).toEqual(want);
  });

  it('sends an empty record when there are no options', () => {
    expect(buildOpts([], { desktop: true })).toEqual({});
  });

  it('starts from the defaults', () => {
    expect(initialChecked(options)).toEqual({ desktop: true, startmenu: true, autostart: false });
  });
});

describe('readAnswer', () => {
  it.each<[string, unknown, { ok: boolean; message: string; exe: string }]>([
    [
      'a success with its program',
      { ok: true, exe: '/home/u/zelmo/zelmo', message: '完了しました。' },
      {
        ok: true,
        message: '完了しました。',
        exe: '/home/u/zelmo/zelmo',
      },
    ],
    [
      'a failure with its reason',
      { ok: false, message: '書き込めません' },
      { ok: false, message: '書き込めません', exe: '' },
    ],
    [
      'line breaks stay, CRLF becomes LF',
      { ok: false, message: '一行目\r\n二行目\r三行目' },
      {
        ok: false,
        message: '一行目\n二行目\n三行目',
        exe: '',
      },
    ],
    ['a success without words gets the caller’s', { ok: true, message: '' }, { ok: true, message: 'OK!', exe: '' }],
    ['a failure without words gets the caller’s', { ok: false }, { ok: false, message: 'NG!', exe: '' }],
    ['only ok === true is success', { ok: 'true', message: 'x' }, { ok: false, message: 'x', exe: '' }],
    [
      'a failure never offers a program to start',
      { ok: false, exe: '/x/zelmo', message: 'x' },
      {
        ok: false,
        message: 'x',
        exe: '',
      },
    ],
    ['an exe that is not text is dropped', { ok: true, exe: 5, message: 'x' }, { ok: true, message: 'x', exe: '' }],
    ['a blank exe is none', { ok: true, exe: '  ', message: 'x' }, { ok: true, message: 'x', exe: '' }],
    ['null is a failure', null, { ok: false, message: 'NG!', exe: '' }],
    ['true alone is not an answer', true, { ok: false, message: 'NG!', exe: '' }],
    ['a message that is not text is dropped', { ok: false, message: { a: 1 } }, { ok: false, message: 'NG!', exe: '' }],
  ])('%s', (_name, raw, want) => {
    expect(readAnswer(raw, 'OK!', 'NG!')).toEqual(want);
  });
});

describe('readPicked', () => {
  it.each<[unknown, string | null]>([
    [{ ok: true, dir: '/home/u/apps/ゼルモ' }, '/home/u/apps/ゼルモ'],
    [{ ok: false }, null],
    [{ ok: false, dir: '/x' }, null],
    [{ ok: true }, null],
    [{ ok: true, dir: '' }, null],
    [{ ok: true, dir: 3 }, null],
    [null, null],
    ['/x', null],
  ])('%j → %j', (raw, want) => {
    expect(readPicked(raw)).toBe(want);
  });
});
