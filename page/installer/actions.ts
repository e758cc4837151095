// What the buttons do: each runs one bridge call and feeds its answer back
// into the store. The store's phase is the guard, so a second click (or Enter
// held down) while a call runs starts nothing.

import { errorText } from '../src/bridge/client';
import { readConfig } from './config';
import { readAnswer, readPicked, type Answer } from './format';
import { ANSWER_TEXT, controls, optsOf, type Action, type State } from './model';
import type { Store } from './store';

export type Call = (method: string, ...args: unknown[]) => Promise<unknown>;

export const LOAD_FAILED = 'セットアップの情報を読み込めませんでした。';

export interface Actions {
  load(): Promise<void>;
  reload(): Promise<void>;
  setTarget(text: string): void;
  setChecked(key: string, on: boolean): void;
  pick(): Promise<void>;
  install(): Promise<void>;
  askUninstall(): void;
  cancelUninstall(): void;
  uninstall(): Promise<void>;
  launch(): Promise<void>;
  close(): Promise<void>;
}

/** A call that never rejects: a transport failure becomes a failed answer with its text. */
async function answered(call: Call, okText: string, failText: string, method: string, ...args: unknown[]) {
  try {
    return readAnswer(await call(method, ...args), okText, failText);
  } catch (e) {
    const why = errorText(e).trim();
    return { ok: false, message: why ? `${failText}\n${why}` : failText, exe: '' } satisfies Answer;
  }
}

export function createActions(store: Store<State, Action>, call: Call, closeWindow: () => void): Actions {
  const s = () => store.get();
  const dispatch = (a: Action) => store.dispatch(a);

  async function load() {
    if (s().phase !== 'loading') return;
    let raw: unknown;
    try {
      raw = await call('get_config');
    } catch (e) {
      dispatch({ type: 'loadFailed', message: errorText(e) });
      return;
    }
    const config = readConfig(raw);
    if (config) dispatch({ type: 'loaded', config });
    else dispatch({ type: 'loadFailed', message: 'プログラムの応答を読み取れませんでした。' });
  }

  return {
    load,
    async reload() {
      dispatch({ type: 'reload' });
      await load();
    },
    setTarget(text) {
      dispatch({ type: 'target', text });
    },
    setChecked(key, on) {
      dispatch({ type: 'check', key, on });
    },
    async pick() {
      if (!controls(s()).form) return;
      const current = s().target;
      dispatch({ type: 'pickStart' });
      let dir: string | null = null;
      try {
        dir = readPicked(await call('pick_dir', current));
      } catch {
        // No dialog could be shown; the field keeps its text and stays editable.
      }
      dispatch({ type: 'picked', dir });
    },
    async install() {
      if (!controls(s()).install.enabled) return;
      const { target } = s();
      const opts = optsOf(s());
      dispatch({ type: 'start', op: 'install' });
      const answer = await answered(call, ANSWER_TEXT.installOk, ANSWER_TEXT.installFailed, 'do_install', target, opts);
      dispatch({ type: 'finish', op: 'install', answer });
    },
    askUninstall() {
      if (controls(s()).uninstall.enabled) dispatch({ type: 'askUninstall' });
    },
    cancelUninstall() {
      dispatch({ type: 'cancelUninstall' });
    },
    async uninstall() {
      if (s().phase !== 'confirming') return;
      const { target } = s();
      dispatch({ type: 'start', op: 'uninstall' });
      const answer = await answered(call, ANSWER_TEXT.uninstallOk, ANSWER_TEXT.uninstallFailed, 'do_uninstall', target);
      dispatch({ type: 'finish', op: 'uninstall', answer });
    },
    async launch() {
      if (!controls(s()).launch.enabled) return;
      const { exe } = s();
      dispatch({ type: 'launchStart' });
      const answer = await answered(call, ANSWER_TEXT.launchOk, ANSWER_TEXT.launchFailed, 'launch', exe);
      dispatch({ type: 'launchDone', answer });
    },
    async close() {
      if (!controls(s()).close.enabled) return;
      try {
        await call('close');
      } catch {
        // No program to close the window (a page opened on its own): try the page's own way.
        closeWindow();
      }
    },
  };
}
