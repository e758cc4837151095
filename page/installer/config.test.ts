import { describe, expect, it } from 'vitest';
import { flag, readConfig, readOptions, type InstallerConfig } from './config';

const EXAMPLE = {
  app: 'ゼルモ',
  version: 'v1.34.0（1.34.0.073_20261102_123559）',
  installer_version: '1.2.0',
  lead: 'エクスプローラーを使わずに、フォルダの中を見る・開く・コピー/移動/名前変更/削除するゼルモです。管理者権限は要りません。',
  install_dir: '/home/u/.local/share/zelmo',
  state: 'まだ入っていません。設定（zelmo_app.ini）は、入れ直しても残ります。',
  options: [
    { key: 'desktop', label: 'デスクトップにショートカットを作る', default: true },
    { key: 'startmenu', label: 'スタートメニューに登録する', default: true },
    { key: 'autostart', label: 'Windows 起動時に自動で起動する', default: false, sub: 'パソコンを起動したら開く場合' },
  ],
  uninstall: true,
  width: 640,
  height: 660,
};

describe('readConfig', () => {
  it('reads the program’s example record field by field', () => {
    expect(readConfig(EXAMPLE)).toEqual<InstallerConfig>({
      app: 'ゼルモ',
      version: 'v1.34.0（1.34.0.073_20261102_123559）',
      installerVersion: '1.2.0',
      lead: EXAMPLE.lead,
      installDir: '/home/u/.local/share/zelmo',
      state: EXAMPLE.state,
      options: [
        { key: 'desktop', label: 'デスクトップにショートカットを作る', default: true, sub: '' },
        { key: 'startmenu', label: 'スタートメニューに登録する', default: true, sub: '' },
        {
          key: 'autostart',
          label: 'Windows 起動時に自動で起動する',
          default: false,
          sub: 'パソコンを起動したら開く場合',
        },
      ],
      uninstall: true,
    });
  });

  it.each<[string, unknown]>([
    ['null', null],
    ['undefined', undefined],
    ['a string', 'ゼルモ'],
    ['a number', 1],
    ['an array', [EXAMPLE]],
  ])('is null for %s', (_name, raw) => {
    expect(readConfig(raw)).toBeNull();
  });

  it.each<[string, Record<string, unknown>, Partial<InstallerConfig>]>([
    [
      'an empty record gets plain defaults',
      {},
      {
        app: 'ゼルモ',
        version: '',
        installerVersion: '',
        lead: '',
        installDir: '',
        state: '',
        options: [],
        uninstall: false,
      },
    ],
    [
      'wrong types are dropped, not turned into text',
      { app: 7, version: ['1'], installer_version: {}, lead: null, install_dir: 42, state: false, options: 'x' },
      { app: 'ゼルモ', version: '', installerVersion: '', lead: '', installDir: '', state: '', options: [] },
    ],
    ['a blank app name falls back', { app: '   ' }, { app: 'ゼルモ' }],
    [
      'texts are trimmed',
      { app: ' Zelmo ', lead: '\n 説明 \n', state: ' 入っています ' },
      { app: 'Zelmo', lead: '説明', state: '入っています' },
    ],
    // The folder is what the user edits and the program reads: kept exactly.
    [
      'the folder is kept as given',
      { install_dir: ' C:\\Users\\u\\ゼルモ ' },
      { installDir: ' C:\\Users\\u\\ゼルモ ' },
    ],
  ])('%s', (_name, raw, want) => {
    expect(readConfig(raw)).toMatchObject(want);
  });

  it.each<[unknown, boolean]>([
    [true, true],
    [false, false],
    ['true', false],
    [1, false],
    [undefined, false],
    [null, false],
  ])('uninstall %j → %s (only a real true shows the button)', (uninstall, want) => {
    expect(readConfig({ uninstall })?.uninstall).toBe(want);
  });
});

describe('readOptions', () => {
  it.each<[string, unknown, ReturnType<typeof readOptions>]>([
    ['not an array', { key: 'a' }, []],
    [
      'entries that are not records are skipped',
      [null, 'desktop', 3, ['a'], { key: 'a', label: 'A' }],
      [{ key: 'a', label: 'A', default: false, sub: '' }],
    ],
    ['entries without a usable key are skipped', [{ label: 'x' }, { key: '' }, { key: '  ' }, { key: 5 }], []],
    [
      'the key is trimmed',
      [{ key: ' desktop ', label: 'D' }],
      [{ key: 'desktop', label: 'D', default: false, sub: '' }],
    ],
    [
      'a missing label shows the key',
      [{ key: 'desktop', label: 3 }],
      [{ key: 'desktop', label: 'desktop', default: false, sub: '' }],
    ],
    [
      'only the first of a repeated key counts',
      [
        { key: 'a', label: 'first', default: true },
        { key: 'a', label: 'second', default: false },
      ],
      [{ key: 'a', label: 'first', default: true, sub: '' }],
    ],
    [
      'a sub that is not text is dropped',
      [{ key: 'a', label: 'A', sub: { t: 1 } }],
      [{ key: 'a', label: 'A', default: false, sub: '' }],
    ],
    [
      'the order is kept',
      [{ key: 'b' }, { key: 'a' }, { key: 'c' }],
      [
        { key: 'b', label: 'b', default: false, sub: '' },
        { key: 'a', label: 'a', default: false, sub: '' },
        { key: 'c', label: 'c', default: false, sub: '' },
      ],
    ],
  ])('%s', (_name, raw, want) => {
    expect(readOptions(raw)).toEqual(want);
  });
});

describe('flag (an option’s default)', () => {
  it.each<[unknown, boolean]>([
    [true, true],
    [false, false],
    [1, true],
    [0, false],
    [Number.NaN, false],
    ['true', true],
    [' TRUE ', true],
    ['1', true],
    ['false', false],
    ['0', false],
    ['yes', false],
    ['', false],
    [null, false],
    [undefined, false],
    [{}, false],
  ])('%j → %s', (v, want) => {
    expect(flag(v)).toBe(want);
  });
});
