// The installer window's whole state behind one pure reducer, and what the
// screen derives from it: which controls are shown and usable, what gets the
// keyboard focus, and the wording of the busy and finished states.

import type { InstallerConfig } from './config';
import { appendLog, buildOpts, initialChecked, type Answer, type LogKind, type LogLine } from './format';

export type Phase =
  | 'loading' // waiting for get_config
  | 'unavailable' // get_config failed: no program behind the page
  | 'ready' // the form can be filled in
  | 'picking' // the program's folder dialog is open
  | 'confirming' // the page asks whether to remove
  | 'installing'
  | 'uninstalling'
  | 'installed' // after a successful install: start the program or close
  | 'launching';

export type Operation = 'install' | 'uninstall' | 'launch';

export interface Result {
  op: Operation;
  ok: boolean;
  message: string;
}

export interface State {
  phase: Phase;
  config: InstallerConfig | null;
  loadError: string;
  target: string;
  checked: Record<string, boolean>;
  log: LogLine[];
  logSeq: number;
  /** null until an operation first reports (the bar then stays with its last value). */
  progress: number | null;
  status: string;
  result: Result | null;
  exe: string;
}

export type Action =
  | { type: 'loaded'; config: InstallerConfig }
  | { type: 'loadFailed'; message: string }
  | { type: 'reload' }
  | { type: 'target'; text: string }
  | { type: 'check'; key: string; on: boolean }
  | { type: 'pickStart' }
  | { type: 'picked'; dir: string | null }
  | { type: 'askUninstall' }
  | { type: 'cancelUninstall' }
  | { type: 'start'; op: 'install' | 'uninstall' }
  | { type: 'finish'; op: 'install' | 'uninstall'; answer: Answer }
  | { type: 'launchStart' }
  | { type: 'launchDone'; answer: Answer }
  | { type: 'log'; text: string; kind: LogKind }
  | { type: 'progress'; value: number }
  | { type: 'status'; text: string };

export const initialState: State = {
  phase: 'loading',
  config: null,
  loadError: '',
  target: '',
  checked: {},
  log: [],
  logSeq: 0,
  progress: null,
  status: '',
  result: null,
  exe: '',
};

export const STATUS = {
  install: 'インストールしています…',
  uninstall: '削除しています…',
  launch: '起動しています…',
  installOk: 'インストールが終わりました',
  installFailed: 'インストールできませんでした',
  uninstallOk: '削除が終わりました',
  uninstallFailed: '削除できませんでした',
  launchOk: '起動しました',
  launchFailed: '起動できませんでした',
} as const;

export const ANSWER_TEXT = {
  installOk: 'インストールしました。',
  installFailed: 'インストールできませんでした。くわしくは経過の記録をご覧ください。',
  uninstallOk: '削除しました。',
  uninstallFailed: '削除できませんでした。くわしくは経過の記録をご覧ください。',
  launchOk: '起動しました。',
  launchFailed: '起動できませんでした。',
} as const;

const filled = (s: State) => s.target.trim() !== '';

export function reduce(s: State, a: Action): State {
  switch (a.type) {
    case 'loaded':
      if (s.phase !== 'loading') return s;
      return {
        ...s,
        phase: 'ready',
        config: a.config,
        loadError: '',
        target: a.config.installDir,
        checked: initialChecked(a.config.options),
      };
    case 'loadFailed':
      return s.phase === 'loading' ? { ...s, phase: 'unavailable', loadError: a.message } : s;
    case 'reload':
      return s.phase === 'unavailable' ? { ...s, phase: 'loading', loadError: '' } : s;
    case 'target':
      return s.phase === 'ready' ? { ...s, target: a.text } : s;
    case 'check':
      if (s.phase !== 'ready' || !s.config?.options.some((o) => o.key === a.key)) return s;
      return { ...s, checked: { ...s.checked, [a.key]: a.on } };
    case 'pickStart':
      return s.phase === 'ready' ? { ...s, phase: 'picking' } : s;
    case 'picked':
      if (s.phase !== 'picking') return s;
      return { ...s, phase: 'ready', target: a.dir ?? s.target };
    case 'askUninstall':
      return s.phase === 'ready' && s.config?.uninstall && filled(s) ? { ...s, phase: 'confirming' } : s;
    case 'cancelUninstall':
      return s.phase === 'confirming' ? { ...s, phase: 'ready' } : s;
    case 'start': {
      const from = a.op === 'install' ? 'ready' : 'confirming';
      if (s.phase !== from || !filled(s)) return s;
      return {
        ...s,
        phase: a.op === 'install' ? 'installing' : 'uninstalling',
        log: [],
        progress: 0,
        status: STATUS[a.op],
        result: null,
        exe: '',
      };
    }
    case 'finish': {
      const busy = a.op === 'install' ? 'installing' : 'uninstalling';
      if (s.phase !== busy) return s;
      const { ok, message, exe } = a.answer;
      const result: Result = { op: a.op, ok, message };
      const status = STATUS[`${a.op}${ok ? 'Ok' : 'Failed'}`];
      return {
        ...s,
        phase: a.op === 'install' && ok ? 'installed' : 'ready',
        result,
        status,
        exe: a.op === 'install' && ok ? exe : '',
        progress: ok ? 100 : s.progress,
      };
    }
    case 'launchStart':
      if (s.phase !== 'installed' || s.exe === '') return s;
      return { ...s, phase: 'launching', status: STATUS.launch };
    case 'launchDone': {
      if (s.phase !== 'launching') return s;
      const { ok, message } = a.answer;
      // A success keeps the install's result in view; the program closes the window.
      const result: Result = ok && s.result ? s.result : { op: 'launch', ok, message };
      return { ...s, phase: 'installed', status: ok ? STATUS.launchOk : STATUS.launchFailed, result };
    }
    case 'log': {
      const line: LogLine = { id: s.logSeq + 1, text: a.text, kind: a.kind };
      return { ...s, log: appendLog(s.log, line), logSeq: s.logSeq + 1 };
    }
    case 'progress':
      return s.progress === a.value ? s : { ...s, progress: a.value };
    case 'status':
      return s.status === a.text ? s : { ...s, status: a.text };
  }
}

export interface ButtonState {
  shown: boolean;
  enabled: boolean;
}

export interface Controls {
  /** The folder field, 参照… and the option boxes can be changed. */
  form: boolean;
  install: ButtonState;
  uninstall: ButtonState;
  launch: ButtonState;
  close: ButtonState;
  retry: ButtonState;
  /** An operation runs: show the busy state. */
  busy: boolean;
}

const hidden: ButtonState = { shown: false, enabled: false };
const on = (enabled: boolean): ButtonState => ({ shown: true, enabled });

export function controls(s: State): Controls {
  const canRemove = s.config?.uninstall === true;
  const base: Controls = {
    form: false,
    install: on(false),
    uninstall: canRemove ? on(false) : hidden,
    launch: hidden,
    close: on(false),
    retry: hidden,
    busy: false,
  };
  switch (s.phase) {
    case 'loading':
      return { ...base, close: on(true) };
    case 'unavailable':
      return { ...base, install: hidden, retry: on(true), close: on(true) };
    case 'ready':
      return {
        ...base,
        form: true,
        install: on(filled(s)),
        uninstall: canRemove ? on(filled(s)) : hidden,
        close: on(true),
      };
    case 'picking':
    case 'confirming':
      return base;
    case 'installing':
    case 'uninstalling':
      return { ...base, busy: true };
    case 'installed':
      return { ...base, install: hidden, uninstall: hidden, launch: s.exe ? on(true) : hidden, close: on(true) };
    case 'launching':
      return { ...base, install: hidden, uninstall: hidden, launch: on(false), busy: true };
  }
}

/** Element ids the page gives its controls (also useful to automation). */
export type FocusTarget = 'install' | 'target' | 'launch' | 'close' | 'retry' | 'confirm-cancel';

/**
 * Where the keyboard focus belongs once the page settles in a state, so Enter
 * does the expected next step and never removes anything.
 */
export function focusTarget(s: State): FocusTarget | null {
  switch (s.phase) {
    case 'ready':
      // After a removal (done or not) Enter must not reinstall at once.
      if (s.result?.op === 'uninstall') return 'close';
      return filled(s) ? 'install' : 'target';
    case 'confirming':
      return 'confirm-cancel';
    case 'installed':
      return s.exe ? 'launch' : 'close';
    case 'unavailable':
      return 'retry';
    default:
      return null;
  }
}

/**
 * Whether the lead and the state line are shown. They introduce the first
 * step; once an operation has started they give their room to the log and
 * the result (and the state line may no longer be true).
 */
export function showIntro(s: State): boolean {
  return s.phase === 'ready' && s.result === null;
}

/** The status bar's line: what the program or the last step said, else a word for the phase. */
export function statusText(s: State): string {
  if (s.status) return s.status;
  switch (s.phase) {
    case 'loading':
      return '読み込んでいます…';
    case 'unavailable':
      return 'セットアップのプログラムに接続されていません';
    case 'ready':
      return 'インストール先とオプションを確かめて「インストール」を押してください';
    default:
      return '';
  }
}

/** The opts record for do_install from the current ticks. */
export function optsOf(s: State): Record<string, boolean> {
  return buildOpts(s.config?.options ?? [], s.checked);
}
