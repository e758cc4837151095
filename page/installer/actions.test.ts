import { describe, expect, it, vi } from 'vitest';
import { BridgeError } from '../src/bridge/client';
import { createActions, type Call } from './actions';
import { initialState, reduce, type State } from './model';
import { createStore } from './store';

const CONFIG = {
  app: 'ゼルモ',
  version: 'v1.34.0',
  installer_version: '1.2.0',
  lead: '説明',
  install_dir: '/home/u/.local/share/zelmo',
  state: '',
  options: [
    { key: 'desktop', label: 'D', default: true },
    { key: 'startmenu', label: 'S', default: true },
    { key: 'autostart', label: 'A', default: false, sub: 'note' },
  ],
  uninstall: true,
};

type Answers = Record<string, (...args: unknown[]) => unknown>;

/** A program that answers each method from `answers`, recording every call. */
function setUp(answers: Answers = {}) {
  const calls: [string, unknown[]][] = [];
  const all: Answers = { get_config: () => CONFIG, ...answers };
  const call: Call = async (method, ...args) => {
    calls.push([method, args]);
    const fn = all[method];
    if (!fn) throw new BridgeError('unknown', 'unknown_method', method);
    return fn(...args);
  };
  const store = createStore(reduce, initialState);
  const closeWindow = vi.fn();
  const actions = createActions(store, call, closeWindow);
  const methods = () => calls.map(([m]) => m);
  return { store, actions, calls, methods, closeWindow, state: (): State => store.get() };
}

function deferred<T>() {
  let resolve!: (v: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

describe('loading', () => {
  it.each<[string, () => unknown, Partial<State>]>([
    ['a record fills the form', () => CONFIG, { phase: 'ready', target: '/home/u/.local/share/zelmo' }],
    [
      'no program shows the transport’s reason',
      () => {
        throw new BridgeError('プログラムに接続されていません。', 'offline', 'get_config');
      },
      { phase: 'unavailable', loadError: 'プログラムに接続されていません。' },
    ],
    [
      'an answer that is no record is a failure',
      () => 'ゼルモ',
      {
        phase: 'unavailable',
        loadError: 'プログラムの応答を読み取れませんでした。',
      },
    ],
  ])('%s', async (_name, answer, want) => {
    const t = setUp({ get_config: answer });
    await t.actions.load();
    expect(t.state()).toMatchObject(want);
  });

  it('a retry asks again and succeeds once the program answers', async () => {
    let up = false;
    const t = setUp({
      get_config: () => {
        if (!up) throw new BridgeError('x', 'offline', 'get_config');
        return CONFIG;
      },
    });
    await t.actions.load();
    up = true;
    await t.actions.reload();
    expect(t.state().phase).toBe('ready');
    expect(t.methods()).toEqual(['get_config', 'get_config']);
  });
});

describe('install', () => {
  it('sends the folder as typed and one boolean per option', async () => {
    const t = setUp({ do_install: () => ({ ok: true, exe: '/opt/z/zelmo', message: '完了しました。' }) });
    await t.actions.load();
    t.actions.setTarget(' /opt/z ');
    t.actions.setChecked('desktop', false);
    t.actions.setChecked('autostart', true);
    await t.actions.install();
    expect(t.calls.at(-1)).toEqual(['do_install', [' /opt/z ', { desktop: false, startmenu: true, autostart: true }]]);
    expect(t.state()).toMatchObject({ phase: 'installed', exe: '/opt/z/zelmo' });
  });

  it('runs once however often it is asked while it runs', async () => {
    const answer = deferred<unknown>();
    const t = setUp({ do_install: () => answer.promise });
    await t.actions.load();
    const first = t.actions.install();
    void t.actions.install();
    t.actions.askUninstall();
    void t.actions.pick();
    void t.actions.close();
    expect(t.state().phase).toBe('installing');
    answer.resolve({ ok: false, message: 'x' });
    await first;
    expect(t.methods()).toEqual(['get_config', 'do_install']);
  });

  it('does nothing with a blank folder', async () => {
    const t = setUp({ do_install: () => ({ ok: true }) });
    await t.actions.load();
    t.actions.setTarget('   ');
    await t.actions.install();
    expect(t.methods()).toEqual(['get_config']);
  });

  it.each<[string, () => unknown, string]>([
    [
      'the program’s reason',
      () => ({ ok: false, message: '書き込めません\n別の場所を選んでください' }),
      '書き込めません\n別の場所を選んでください',
    ],
    [
      'a failed call with the transport’s reason',
      () => {
        throw new BridgeError('プログラムで処理に失敗しました。', 'failed', 'do_install');
      },
      'インストールできませんでした。くわしくは経過の記録をご覧ください。\nプログラムで処理に失敗しました。',
    ],
    [
      'a failure without words',
      () => ({ ok: false }),
      'インストールできませんでした。くわしくは経過の記録をご覧ください。',
    ],
  ])('a failure shows %s and allows another try', async (_name, answer, message) => {
    const t = setUp({ do_install: answer });
    await t.actions.load();
    await t.actions.install();
    expect(t.state()).toMatchObject({ phase: 'ready', result: { op: 'install', ok: false, message } });
  });
});

describe('uninstall', () => {
  it('asks first; cancelling calls nothing', async () => {
    const t = setUp({ do_uninstall: () => ({ ok: true, message: '削除しました' }) });
    await t.actions.load();
    await t.actions.uninstall(); // without the question: nothing
    t.actions.askUninstall();
    expect(t.state().phase).toBe('confirming');
    t.actions.cancelUninstall();
    expect(t.state().phase).toBe('ready');
    expect(t.methods()).toEqual(['get_config']);
  });

  it('removes after the question, with the folder as typed', async () => {
    const t = setUp({ do_uninstall: () => ({ ok: true, message: '削除しました' }) });
    await t.actions.load();
    t.actions.setTarget('/opt/z');
    t.actions.askUninstall();
    await t.actions.uninstall();
    expect(t.calls.at(-1)).toEqual(['do_uninstall', ['/opt/z']]);
    expect(t.state()).toMatchObject({ phase: 'ready', result: { op: 'uninstall', ok: true, message: '削除しました' } });
  });

  it('is not offered when the configuration says so', async () => {
    const t = setUp({ get_config: () => ({ ...CONFIG, uninstall: false }), do_uninstall: () => ({ ok: true }) });
    await t.actions.load();
    t.actions.askUninstall();
    await t.actions.uninstall();
    expect(t.methods()).toEqual(['get_config']);
  });
});

describe('pick', () => {
  it.each<[string, () => unknown, string]>([
    ['a chosen folder replaces the text', () => ({ ok: true, dir: '/mnt/apps/ゼルモ' }), '/mnt/apps/ゼルモ'],
    ['a cancelled dialog keeps it', () => ({ ok: false }), '/typed'],
    [
      'a failed call keeps it',
      () => {
        throw new BridgeError('x', 'failed', 'pick_dir');
      },
      '/typed',
    ],
  ])('%s', async (_name, answer, want) => {
    const t = setUp({ pick_dir: answer });
    await t.actions.load();
    t.actions.setTarget('/typed');
    await t.actions.pick();
    expect(t.calls.at(-1)).toEqual(['pick_dir', ['/typed']]);
    expect(t.state()).toMatchObject({ phase: 'ready', target: want });
  });
});

describe('launch and close', () => {
  async function installed(answers: Answers) {
    const t = setUp({ do_install: () => ({ ok: true, exe: '/opt/z/zelmo', message: '完了' }), ...answers });
    await t.actions.load();
    await t.actions.install();
    return t;
  }

  it('starts the installed program', async () => {
    const t = await installed({ launch: () => ({ ok: true }) });
    await t.actions.launch();
    expect(t.calls.at(-1)).toEqual(['launch', ['/opt/z/zelmo']]);
  });

  it('shows why the program did not start', async () => {
    const t = await installed({ launch: () => ({ ok: false, message: '起動できませんでした: 見つかりません' }) });
    await t.actions.launch();
    expect(t.state()).toMatchObject({
      phase: 'installed',
      result: { op: 'launch', ok: false, message: '起動できませんでした: 見つかりません' },
    });
  });

  it('close asks the program, and the page closes itself only when no program answers', async () => {
    const t = setUp({ close: () => null });
    await t.actions.load();
    await t.actions.close();
    expect(t.methods()).toEqual(['get_config', 'close']);
    expect(t.closeWindow).not.toHaveBeenCalled();

    const alone = setUp({ get_config: () => 'x' });
    await alone.actions.load();
    await alone.actions.close();
    expect(alone.closeWindow).toHaveBeenCalledTimes(1);
  });
});
