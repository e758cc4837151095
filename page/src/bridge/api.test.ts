import { describe, expect, it } from 'vitest';
import {
  createApi,
  lockModeOf,
  normalizeSettings,
  toExportAnswer,
  toFaqUi,
  toPathKind,
  toShellItems,
  toShellResult,
} from './api';
import type { Client } from './client';

describe('normalizeSettings', () => {
  it('gives safe values for an answer with fields missing or of the wrong type', () => {
    const s = normalizeSettings({
      favorites: 'x',
      drives: [{ path: '/' }],
      bar_label: 'huge',
      timeout: 'ten',
      theme: '',
    });
    expect(s.favorites).toEqual([]);
    expect(s.drives).toEqual([{ name: '/', path: '/' }]);
    expect(s.bar_label).toBe('icon');
    expect(s.timeout).toBe(10);
    expect(s.theme).toBe('white');
    expect(s.start).toBe('');
    expect(s.middle_front).toBe(false);
  });

  it('keeps what the program sent', () => {
    const s = normalizeSettings({
      start: 'C:\\Users\\太郎',
      middle_front: true,
      auto_refresh_sec: 30,
      bar_label: 'full',
      version: 'v1.34.0（1.34.0.073_20261102_123559）',
      favorites: [{ name: 'デスクトップ', path: 'C:\\Users\\太郎\\Desktop' }],
    });
    expect(s).toMatchObject({
      start: 'C:\\Users\\太郎',
      middle_front: true,
      auto_refresh_sec: 30,
      bar_label: 'full',
      version: 'v1.34.0（1.34.0.073_20261102_123559）',
      favorites: [{ name: 'デスクトップ', path: 'C:\\Users\\太郎\\Desktop' }],
    });
  });

  it('survives no answer at all', () => {
    expect(normalizeSettings(null).drives).toEqual([]);
    expect(normalizeSettings(null).ini_problem).toBe('');
  });

  it("carries the settings file's problem", () => {
    const why = "C:\\zelmo\\zelmo_app.ini: 解釈できない行があります\n\t[3 行目] 'x'";
    expect(normalizeSettings({ ini_problem: why }).ini_problem).toBe(why);
    expect(normalizeSettings({ ini_problem: 3 }).ini_problem).toBe('');
  });
});

describe('api wrappers', () => {
  it.each([
    ['renameFavorite', [1, '/a', '新'], 'rename_favorite', [1, '/a', '新']],
    ['removeFavorite', [0, '/a'], 'remove_favorite', [0, '/a']],
    ['addFavorite', ['名前', '/a'], 'add_favorite', ['名前', '/a']],
    ['listDir', ['/a', true], 'list_dir', ['/a', true]],
    ['recentRemove', ['/a'], 'recent_remove', ['/a']],
    ['deletePermanently', [['/a', '/b']], 'delete_permanently', [['/a', '/b']]],
    ['pathKind', ['/a/b.txt'], 'path_kind', ['/a/b.txt']],
    // Long file work sends its operation's id last, and nothing extra without one.
    ['paste', [['/a'], '/b', 'copy', 'rename'], 'paste', [['/a'], '/b', 'copy', 'rename']],
    ['paste', [['/a'], '/b', 'move', 'rename', 'op-1'], 'paste', [['/a'], '/b', 'move', 'rename', 'op-1']],
    ['delete', [['/a'], 'op-2'], 'delete', [['/a'], 'op-2']],
    ['opProgress', ['op-1'], 'op_progress', ['op-1']],
    ['opCancel', ['op-1'], 'op_cancel', ['op-1']],
    ['pasteClashes', [['/a'], '/b'], 'paste_clashes', [['/a'], '/b']],
    // The colour dialog sends its title only when one is given, so the program's default applies.
    ['pickColor', [], 'pick_color', []],
    ['askColor', ['#12ab3f'], 'ask_color', ['#12ab3f']],
    ['askColor', [undefined, '見出しの色'], 'ask_color', ['', '見出しの色']],
    ['extIcons', [['txt', '/', ''], 64], 'ext_icons', [['txt', '/', ''], 64]],
    ['lnkIcons', ['C:\\作業', ['a.lnk'], 32], 'lnk_icons', ['C:\\作業', ['a.lnk'], 32]],
    ['readImage', ['/p/写真.JPG'], 'read_image', ['/p/写真.JPG']],
    ['setPreview', [true, 480], 'set_preview', [true, 480]],
    ['setBarLabel', ['full'], 'set_bar_label', ['full']],
    ['exportXlsx', ['/f', [{ name: 'a' }]], 'export_xlsx', ['/f', [{ name: 'a' }]]],
    ['lnkFolder', ['/f/a.lnk'], 'lnk_folder', ['/f/a.lnk']],
    // The desktop's context menu: the program fills in a label that is not given.
    ['shellItems', [['/f/a', '/f/b']], 'shell_items', [['/f/a', '/f/b']]],
    ['shellInvoke', [1, ['/f/a']], 'shell_invoke', [1, ['/f/a']]],
    [
      'shellRun',
      [['/f/a'], 'InfoCage FileShell > 解除(&U)'],
      'shell_run',
      [['/f/a'], 'InfoCage FileShell > 解除(&U)', ''],
    ],
    ['shellRun', [['/f/a'], '送る > メール', 'メール'], 'shell_run', [['/f/a'], '送る > メール', 'メール']],
    // Lock-state checks: exclusive unless said otherwise, polled from the start unless said otherwise.
    ['lockAvailable', [], 'lock_available', []],
    ['setLockMode', ['manual'], 'set_lock_mode', ['manual']],
    ['lockStart', ['j1', ['/f/a']], 'lock_start', ['j1', ['/f/a'], true]],
    ['lockStart', ['j2', ['/f/a'], false], 'lock_start', ['j2', ['/f/a'], false]],
    ['lockPoll', ['j1'], 'lock_poll', ['j1', 0]],
    ['lockPoll', ['j1', 12], 'lock_poll', ['j1', 12]],
    ['lockCancel', ['j1'], 'lock_cancel', ['j1']],
    ['lockCancel', [], 'lock_cancel', []],
  ] as const)('%s calls %s with the arguments in the program’s order', async (fn, args, method, sent) => {
    const calls: unknown[][] = [];
    const client = { call: async (...a: unknown[]) => (calls.push(a), []) } as unknown as Client;
    const api = createApi(client) as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>;
    await api[fn](...args);
    expect(calls).toEqual([[method, ...sent]]);
  });
});

describe('toPathKind', () => {
  it.each([
    [
      { path: '/a', kind: 'folder' },
      { path: '/a', kind: 'folder' },
    ],
    [
      { path: '/a/b.txt', kind: 'file' },
      { path: '/a/b.txt', kind: 'file' },
    ],
    [
      { path: '/x', kind: 'missing' },
      { path: '/x', kind: 'missing' },
    ],
    [
      { path: '/x', kind: 'socket' },
      { path: '/x', kind: 'unknown' },
    ],
    [null, { path: '', kind: 'unknown' }],
  ])('reads %j', (raw, want) => {
    expect(toPathKind(raw)).toEqual(want);
  });
});

describe('toFaqUi', () => {
  it.each([
    [
      { ok: true, path: '/p/faq_ui.html', html: '<p>x</p>' },
      { ok: true, html: '<p>x</p>' },
    ],
    [
      { ok: false, message: '読めません: x' },
      { ok: false, message: '読めません: x' },
    ],
    // An answer that claims success without a page cannot be shown.
    [{ ok: true }, { ok: false, message: 'FAQ の画面を読み込めません' }],
    [null, { ok: false, message: 'FAQ の画面を読み込めません' }],
  ])('reads %j', (raw, want) => {
    expect(toFaqUi(raw)).toEqual(want);
  });
});

describe('toExportAnswer', () => {
  it.each([
    [
      { ok: true, msg: 'Excel に書き出しました（2 件）: C:\\x.xlsx', path: 'C:\\x.xlsx' },
      { ok: true, msg: 'Excel に書き出しました（2 件）: C:\\x.xlsx', path: 'C:\\x.xlsx', cancel: false },
    ],
    // A cancelled save dialog says nothing.
    [
      { ok: false, msg: '', cancel: true },
      { ok: false, msg: '', path: '', cancel: true },
    ],
    [
      { ok: false, msg: '書き込めません' },
      { ok: false, msg: '書き込めません', path: '', cancel: false },
    ],
    // A failure without its words still says that it failed.
    [null, { ok: false, msg: '書き出しの結果を読み取れませんでした', path: '', cancel: false }],
  ])('reads %j', (raw, want) => {
    expect(toExportAnswer(raw)).toEqual(want);
  });
});

describe('toShellItems', () => {
  it.each([
    [
      {
        ok: true,
        items: [{ kind: 'P', path: 'A' }, { kind: 'E', path: 'A > b' }, { kind: 'X', path: 'c' }, { kind: 'D' }],
      },
      {
        ok: true,
        msg: '',
        items: [
          { kind: 'P', path: 'A' },
          { kind: 'E', path: 'A > b' },
        ],
      },
    ],
    [
      { ok: false, msg: '右クリックメニューを60秒で組み立てられませんでした', items: [] },
      { ok: false, msg: '右クリックメニューを60秒で組み立てられませんでした', items: [] },
    ],
    // A success with nothing usable in it cannot be drawn as a menu.
    [
      { ok: true, items: [{ kind: 'Q', path: 'x' }] },
      { ok: false, msg: '右クリックメニューの答えを読み取れませんでした', items: [] },
    ],
    [null, { ok: false, msg: '右クリックメニューの答えを読み取れませんでした', items: [] }],
  ])('reads %j', (raw, want) => expect(toShellItems(raw)).toEqual(want));
});

describe('toShellResult', () => {
  it.each([
    [
      { ok: true, msg: '解除：実行しました（2 件）' },
      { ok: true, msg: '解除：実行しました（2 件）', disabled: false },
    ],
    [
      { ok: false, msg: '解除：今は押せない項目です（灰色。対象外のファイルです）', disabled: true },
      { ok: false, msg: '解除：今は押せない項目です（灰色。対象外のファイルです）', disabled: true },
    ],
    [{ ok: false }, { ok: false, msg: '実行の結果を読み取れませんでした', disabled: false }],
    ['OK', { ok: false, msg: '実行の結果を読み取れませんでした', disabled: false }],
  ])('reads %j', (raw, want) => expect(toShellResult(raw)).toEqual(want));
});

describe('lockModeOf', () => {
  // A mode the page does not know never starts checks by itself.
  it.each([
    ['auto', 'auto'],
    [' OFF ', 'off'],
    ['manual', 'manual'],
    ['sometimes', 'manual'],
    [undefined, 'manual'],
  ])('%j is %s', (raw, want) => expect(lockModeOf(raw)).toBe(want));
});
