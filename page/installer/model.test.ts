import { describe, expect, it } from 'vitest';
import type { InstallerConfig } from './config';
import {
  ANSWER_TEXT,
  controls,
  focusTarget,
  initialState,
  optsOf,
  reduce,
  showIntro,
  statusText,
  type Action,
  type Controls,
  type Phase,
  type State,
} from './model';

const CONFIG: InstallerConfig = {
  app: 'ゼルモ',
  version: 'v1.34.0',
  installerVersion: '1.2.0',
  lead: '説明',
  installDir: '/home/u/.local/share/zelmo',
  state: 'まだ入っていません。',
  options: [
    { key: 'desktop', label: 'D', default: true, sub: '' },
    { key: 'autostart', label: 'A', default: false, sub: 'note' },
  ],
  uninstall: true,
};

const run = (...actions: Action[]) => actions.reduce(reduce, initialState);
const ready = (config: InstallerConfig = CONFIG) => run({ type: 'loaded', config });
const at = (phase: Phase, extra: Partial<State> = {}): State => ({ ...ready(), phase, ...extra });
const ok = (message = '完了しました。', exe = '/home/u/zelmo/zelmo') => ({ ok: true, message, exe });
const failed = (message = '書き込めません') => ({ ok: false, message, exe: '' });

describe('loading', () => {
  it('fills the folder and the ticks from the configuration', () => {
    const s = ready();
    expect(s).toMatchObject({
      phase: 'ready',
      target: CONFIG.installDir,
      checked: { desktop: true, autostart: false },
    });
  });

  it.each<[string, Action[], Phase, string]>([
    ['a failure shows why', [{ type: 'loadFailed', message: '接続できません' }], 'unavailable', '接続できません'],
    [
      'a retry goes back to loading and forgets the reason',
      [{ type: 'loadFailed', message: 'x' }, { type: 'reload' }],
      'loading',
      '',
    ],
    [
      'a late failure after the page is ready changes nothing',
      [
        { type: 'loaded', config: CONFIG },
        { type: 'loadFailed', message: 'x' },
      ],
      'ready',
      '',
    ],
  ])('%s', (_name, actions, phase, loadError) => {
    expect(run(...actions)).toMatchObject({ phase, loadError });
  });

  it('a second configuration does not overwrite what the user typed', () => {
    const s = run(
      { type: 'loaded', config: CONFIG },
      { type: 'target', text: '/opt/zelmo' },
      {
        type: 'loaded',
        config: { ...CONFIG, installDir: '/else' },
      },
    );
    expect(s.target).toBe('/opt/zelmo');
  });
});

describe('controls by phase', () => {
  const hidden = { shown: false, enabled: false };
  const off = { shown: true, enabled: false };
  const on = { shown: true, enabled: true };
  it.each<[string, State, Controls]>([
    [
      'loading',
      initialState,
      { form: false, install: off, uninstall: hidden, launch: hidden, close: on, retry: hidden, busy: false },
    ],
    [
      'unavailable',
      { ...initialState, phase: 'unavailable' },
      {
        form: false,
        install: hidden,
        uninstall: hidden,
        launch: hidden,
        close: on,
        retry: on,
        busy: false,
      },
    ],
    [
      'ready',
      ready(),
      { form: true, install: on, uninstall: on, launch: hidden, close: on, retry: hidden, busy: false },
    ],
    [
      'ready without removal',
      ready({ ...CONFIG, uninstall: false }),
      {
        form: true,
        install: on,
        uninstall: hidden,
        launch: hidden,
        close: on,
        retry: hidden,
        busy: false,
      },
    ],
    [
      'ready with a blank folder',
      at('ready', { target: '  ' }),
      {
        form: true,
        install: off,
        uninstall: off,
        launch: hidden,
        close: on,
        retry: hidden,
        busy: false,
      },
    ],
    [
      'picking a folder',
      at('picking'),
      { form: false, install: off, uninstall: off, launch: hidden, close: off, retry: hidden, busy: false },
    ],
    [
      'asking before removal',
      at('confirming'),
      {
        form: false,
        install: off,
        uninstall: off,
        launch: hidden,
        close: off,
        retry: hidden,
        busy: false,
      },
    ],
    [
      'installing',
      at('installing'),
      { form: false, install: off, uninstall: off, launch: hidden, close: off, retry: hidden, busy: true },
    ],
    [
      'removing',
      at('uninstalling'),
      { form: false, install: off, uninstall: off, launch: hidden, close: off, retry: hidden, busy: true },
    ],
    [
      'installed',
      at('installed', { exe: '/x/zelmo' }),
      {
        form: false,
        install: hidden,
        uninstall: hidden,
        launch: on,
        close: on,
        retry: hidden,
        busy: false,
      },
    ],
    [
      'installed without a program to start',
      at('installed', { exe: '' }),
      {
        form: false,
        install: hidden,
        uninstall: hidden,
        launch: hidden,
        close: on,
        retry: hidden,
        busy: false,
      },
    ],
    [
      'starting the program',
      at('launching', { exe: '/x/zelmo' }),
      {
        form: false,
        install: hidden,
        uninstall: hidden,
        launch: off,
        close: off,
        retry: hidden,
        busy: true,
      },
    ],
  ])('%s', (_name, state, want) => {
    expect(controls(state)).toEqual(want);
  });
});

describe('the form', () => {
  it.each<[string, State, Action, Partial<State>]>([
    ['typing changes the folder', ready(), { type: 'target', text: '/opt/z' }, { target: '/opt/z' }],
    [
      'typing while installing is ignored',
      at('installing'),
      { type: 'target', text: '/opt/z' },
      { target: CONFIG.installDir },
    ],
    [
      'a tick changes one option',
      ready(),
      { type: 'check', key: 'autostart', on: true },
      {
        checked: { desktop: true, autostart: true },
      },
    ],
    [
      'a tick for an unknown option is ignored',
      ready(),
      { type: 'check', key: 'other', on: true },
      {
        checked: { desktop: true, autostart: false },
      },
    ],
    [
      'a tick while installing is ignored',
      at('installing'),
      { type: 'check', key: 'desktop', on: false },
      {
        checked: { desktop: true, autostart: false },
      },
    ],
    [
      'a picked folder replaces the text',
      at('picking'),
      { type: 'picked', dir: '/mnt/apps/ゼルモ' },
      {
        phase: 'ready',
        target: '/mnt/apps/ゼルモ',
      },
    ],
    [
      'a cancelled pick keeps the text',
      at('picking', { target: '/typed' }),
      { type: 'picked', dir: null },
      {
        phase: 'ready',
        target: '/typed',
      },
    ],
    [
      'a pick answer arriving when not picking is ignored',
      ready(),
      { type: 'picked', dir: '/x' },
      {
        target: CONFIG.installDir,
      },
    ],
  ])('%s', (_name, state, action, want) => {
    expect(reduce(state, action)).toMatchObject(want);
  });

  it('sends the ticks as do_install options', () => {
    expect(optsOf(reduce(ready(), { type: 'check', key: 'desktop', on: false }))).toEqual({
      desktop: false,
      autostart: false,
    });
  });
});

describe('operations', () => {
  const withLog = (s: State) =>
    reduce(reduce(s, { type: 'log', text: '前回の行', kind: null }), { type: 'progress', value: 70 });

  it('starting an install clears the log, the result and the bar', () => {
    const before = { ...withLog(ready()), result: { op: 'install' as const, ok: false, message: 'x' } };
    const s = reduce(before, { type: 'start', op: 'install' });
    expect(s).toMatchObject({
      phase: 'installing',
      log: [],
      progress: 0,
      result: null,
      status: 'インストールしています…',
    });
  });

  it.each<[string, State, Action, Phase]>([
    ['install starts only from ready', at('installing'), { type: 'start', op: 'install' }, 'installing'],
    [
      'install does not start with a blank folder',
      at('ready', { target: ' ' }),
      { type: 'start', op: 'install' },
      'ready',
    ],
    ['removal never starts without the question', ready(), { type: 'start', op: 'uninstall' }, 'ready'],
    ['removal starts after the question', at('confirming'), { type: 'start', op: 'uninstall' }, 'uninstalling'],
    ['the question is asked from ready', ready(), { type: 'askUninstall' }, 'confirming'],
    [
      'no question when removal is not offered',
      ready({ ...CONFIG, uninstall: false }),
      { type: 'askUninstall' },
      'ready',
    ],
    ['no question with a blank folder', at('ready', { target: '' }), { type: 'askUninstall' }, 'ready'],
    ['no question while installing', at('installing'), { type: 'askUninstall' }, 'installing'],
    ['cancelling the question goes back', at('confirming'), { type: 'cancelUninstall' }, 'ready'],
    [
      'a finish for the other operation is ignored',
      at('installing'),
      { type: 'finish', op: 'uninstall', answer: ok() },
      'installing',
    ],
    ['launch only after an install', ready(), { type: 'launchStart' }, 'ready'],
    ['launch needs a program', at('installed', { exe: '' }), { type: 'launchStart' }, 'installed'],
  ])('%s', (_name, state, action, phase) => {
    expect(reduce(state, action).phase).toBe(phase);
  });

  it.each<[string, State, Action, Partial<State>]>([
    [
      'a successful install offers the program',
      at('installing', { progress: 40 }),
      {
        type: 'finish',
        op: 'install',
        answer: ok('完了しました。\n設定を書き足しました'),
      },
      {
        phase: 'installed',
        exe: '/home/u/zelmo/zelmo',
        progress: 100,
        status: 'インストールが終わりました',
        result: { op: 'install', ok: true, message: '完了しました。\n設定を書き足しました' },
      },
    ],
    [
      'a failed install goes back to the form',
      at('installing', { progress: 40 }),
      {
        type: 'finish',
        op: 'install',
        answer: failed(),
      },
      {
        phase: 'ready',
        exe: '',
        progress: 40,
        status: 'インストールできませんでした',
        result: { op: 'install', ok: false, message: '書き込めません' },
      },
    ],
    [
      'a removal goes back to the form',
      at('uninstalling'),
      { type: 'finish', op: 'uninstall', answer: ok('削除しました', '/x') },
      {
        phase: 'ready',
        exe: '',
        status: '削除が終わりました',
        result: { op: 'uninstall', ok: true, message: '削除しました' },
      },
    ],
    [
      'a failed launch shows why and stays',
      at('launching', {
        exe: '/x/zelmo',
        result: { op: 'install', ok: true, message: '完了' },
      }),
      { type: 'launchDone', answer: failed('起動できませんでした: 見つかりません') },
      {
        phase: 'installed',
        exe: '/x/zelmo',
        status: '起動できませんでした',
        result: { op: 'launch', ok: false, message: '起動できませんでした: 見つかりません' },
      },
    ],
    [
      'a launch keeps the install’s result in view',
      at('launching', {
        exe: '/x/zelmo',
        result: { op: 'install', ok: true, message: '完了' },
      }),
      { type: 'launchDone', answer: ok(ANSWER_TEXT.launchOk) },
      {
        phase: 'installed',
        result: { op: 'install', ok: true, message: '完了' },
      },
    ],
  ])('%s', (_name, state, action, want) => {
    expect(reduce(state, action)).toMatchObject(want);
  });
});

describe('what the program reports', () => {
  it('numbers log lines so they keep their identity', () => {
    const s = run(
      { type: 'loaded', config: CONFIG },
      { type: 'log', text: 'a', kind: null },
      { type: 'log', text: 'b', kind: 'warn' },
      { type: 'log', text: 'c', kind: 'ok' },
    );
    expect(s.log).toEqual([
      { id: 1, text: 'a', kind: null },
      { id: 2, text: 'b', kind: 'warn' },
      { id: 3, text: 'c', kind: 'ok' },
    ]);
  });

  it('a new operation starts its lines afresh but never reuses an id', () => {
    let s = reduce(ready(), { type: 'log', text: 'old', kind: null });
    s = reduce(s, { type: 'start', op: 'install' });
    s = reduce(s, { type: 'log', text: 'new', kind: null });
    expect(s.log).toEqual([{ id: 2, text: 'new', kind: null }]);
  });

  it.each<[Action, Partial<State>]>([
    [{ type: 'progress', value: 55 }, { progress: 55 }],
    [{ type: 'status', text: 'コピーしています' }, { status: 'コピーしています' }],
  ])('%j', (action, want) => {
    expect(reduce(at('installing'), action)).toMatchObject(want);
  });

  it('an unchanged value returns the same state, so nothing redraws', () => {
    const s = at('installing', { progress: 20, status: 'x' });
    expect(reduce(s, { type: 'progress', value: 20 })).toBe(s);
    expect(reduce(s, { type: 'status', text: 'x' })).toBe(s);
  });
});

describe('focusTarget', () => {
  it.each<[string, State, string | null]>([
    ['loaded: Enter installs', ready(), 'install'],
    ['loaded with no folder: type one', at('ready', { target: '' }), 'target'],
    [
      'after a failed install: Enter tries again',
      at('ready', { result: { op: 'install', ok: false, message: '' } }),
      'install',
    ],
    [
      'after a removal: never straight into an install',
      at('ready', { result: { op: 'uninstall', ok: true, message: '' } }),
      'close',
    ],
    ['after a failed removal too', at('ready', { result: { op: 'uninstall', ok: false, message: '' } }), 'close'],
    ['the question: the safe answer', at('confirming'), 'confirm-cancel'],
    ['installed: start the program', at('installed', { exe: '/x' }), 'launch'],
    ['installed without a program: close', at('installed', { exe: '' }), 'close'],
    ['no program behind the page: retry', { ...initialState, phase: 'unavailable' }, 'retry'],
    ['busy: nowhere', at('installing'), null],
    ['loading: nowhere', initialState, null],
  ])('%s', (_name, state, want) => {
    expect(focusTarget(state)).toBe(want);
  });
});

describe('showIntro and statusText', () => {
  it.each<[string, State, boolean]>([
    ['ready', ready(), true],
    ['installing', at('installing'), false],
    ['after an operation', at('ready', { result: { op: 'install', ok: false, message: '' } }), false],
    ['installed', at('installed'), false],
    ['asking', at('confirming'), false],
  ])('intro %s → %s', (_name, state, want) => {
    expect(showIntro(state)).toBe(want);
  });

  it.each<[string, State, string]>([
    ['the program’s words come first', at('installing', { status: 'コピー中' }), 'コピー中'],
    ['loading', initialState, '読み込んでいます…'],
    ['no program', { ...initialState, phase: 'unavailable' }, 'セットアップのプログラムに接続されていません'],
    ['ready', ready(), 'インストール先とオプションを確かめて「インストール」を押してください'],
    ['busy without words', at('installing', { status: '' }), ''],
  ])('status %s', (_name, state, want) => {
    expect(statusText(state)).toBe(want);
  });
});
