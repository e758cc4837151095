// The installer window: title, lead and state, the folder and the options,
// the progress with its log, the result of the last operation, the buttons
// and a one-line status bar. The in-page confirmation guards removal.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { Actions } from './actions';
import { DEFAULT_APP } from './config';
import type { LogLine } from './format';
import { AppMark, ErrorIcon, InfoIcon, OkIcon, WarnIcon } from './icons';
import { controls, focusTarget, showIntro, statusText, type Action, type Result, type State } from './model';
import type { Store } from './store';

function useStore(store: Store<State, Action>): State {
  const [state, setState] = useState(store.get());
  useEffect(() => {
    setState(store.get());
    return store.subscribe(() => setState(store.get()));
  }, [store]);
  return state;
}

export function App({ store, actions }: { store: Store<State, Action>; actions: Actions }) {
  const s = useStore(store);
  const c = controls(s);
  const app = s.config?.app ?? DEFAULT_APP;

  // The focus moves only when the page settles in a new state, never while the user types.
  useEffect(() => {
    const id = focusTarget(store.get());
    if (id) document.getElementById(id)?.focus();
  }, [s.phase, s.result, store]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      // Escape only ever backs out of the question; it never starts or stops anything.
      e.preventDefault();
      if (store.get().phase === 'confirming') actions.cancelUninstall();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [store, actions]);

  useEffect(() => {
    document.title = `${app} セットアップ`;
  }, [app]);

  const confirming = s.phase === 'confirming';
  const busyLabel = s.phase === 'installing' ? 'インストール中…' : 'インストール';

  return (
    <div class={`app phase-${s.phase}${c.busy ? ' is-busy' : ''}`} aria-busy={c.busy}>
      <div class="window" inert={confirming}>
        <Header state={s} app={app} />
        <main class="body">
          {s.phase === 'loading' ? (
            <div class="loading">読み込んでいます…</div>
          ) : s.phase === 'unavailable' ? (
            <Unavailable app={app} message={s.loadError} />
          ) : (
            <Form state={s} form={c.form} actions={actions} />
          )}
        </main>
        <footer class="foot">
          <div class="buttons">
            {c.uninstall.shown && (
              <button
                id="uninstall"
                type="button"
                class="btn quiet-danger"
                disabled={!c.uninstall.enabled}
                onClick={() => actions.askUninstall()}
              >
                {s.phase === 'uninstalling' ? '削除中…' : '削除'}
              </button>
            )}
            <span class="spacer" />
            {c.retry.shown && (
              <button id="retry" type="button" class="btn primary" onClick={() => void actions.reload()}>
                もう一度読み込む
              </button>
            )}
            {c.install.shown && (
              <button id="install" type="submit" form="form" class="btn primary" disabled={!c.install.enabled}>
                {busyLabel}
              </button>
            )}
            {c.launch.shown && (
              <button
                id="launch"
                type="button"
                class="btn primary"
                disabled={!c.launch.enabled}
                onClick={() => void actions.launch()}
              >
                {s.phase === 'launching' ? '起動中…' : `${app}を起動`}
              </button>
            )}
            <button
              id="close"
              type="button"
              class="btn"
              disabled={!c.close.enabled}
              onClick={() => void actions.close()}
            >
              閉じる
            </button>
          </div>
          <div class="statusbar">
            {c.busy && <span class="spinner" aria-hidden="true" />}
            <span id="status" class="status-text" role="status">
              {statusText(s)}
            </span>
          </div>
        </footer>
      </div>
      {confirming && <ConfirmDialog app={app} target={s.target} actions={actions} />}
    </div>
  );
}

function Header({ state: s, app }: { state: State; app: string }) {
  const version = s.config?.version ?? '';
  const setup = s.config?.installerVersion ?? '';
  return (
    <header class="head">
      <AppMark />
      <div class="head-text">
        <h1 class="app-name">
          {app}
          <span class="app-name-sub">のセットアップ</span>
        </h1>
        {version && (
          <div class="app-version" id="version">
            {version}
          </div>
        )}
      </div>
      {setup && <div class="head-side">セットアップ {setup}</div>}
    </header>
  );
}

function Unavailable({ app, message }: { app: string; message: string }) {
  return (
    <div class="unavailable" id="unavailable">
      <div class="unavailable-title">
        <WarnIcon size={22} />
        <span>セットアップの情報を読み込めませんでした</span>
      </div>
      <p>
        {`この画面は${app}のセットアップ（インストーラ）が表示するものです。ブラウザーなどで直接開いても使えません。` +
          'セットアップのプログラムを起動して、開いた画面から操作してください。'}
      </p>
      {message && <p class="detail">詳しい内容: {message}</p>}
    </div>
  );
}

function Form({ state: s, form, actions }: { state: State; form: boolean; actions: Actions }) {
  const config = s.config;
  if (!config) return null;
  return (
    <form
      id="form"
      class="form"
      autocomplete="off"
      onSubmit={(e) => {
        e.preventDefault();
        void actions.install();
      }}
    >
      {showIntro(s) && (config.lead || config.state) && (
        <div class="intro">
          {config.lead && (
            <p class="lead" id="lead">
              {config.lead}
            </p>
          )}
          {config.state && (
            <p class="state" id="state">
              <InfoIcon />
              <span>{config.state}</span>
            </p>
          )}
        </div>
      )}

      <section class="group">
        <label class="group-title" for="target">
          インストール先
        </label>
        <div class="folder-row">
          <input
            id="target"
            class="field"
            type="text"
            spellcheck={false}
            value={s.target}
            disabled={!form}
            onInput={(e) => actions.setTarget((e.currentTarget as HTMLInputElement).value)}
          />
          <button id="browse" type="button" class="btn" disabled={!form} onClick={() => void actions.pick()}>
            参照…
          </button>
        </div>
      </section>

      {config.options.length > 0 && (
        <fieldset class="group options" disabled={!form}>
          <legend class="group-title">オプション</legend>
          {config.options.map((o) => (
            <label class="check" key={o.key}>
              <input
                id={`opt-${o.key}`}
                type="checkbox"
                checked={s.checked[o.key] === true}
                onChange={(e) => actions.setChecked(o.key, (e.currentTarget as HTMLInputElement).checked)}
              />
              <span class="check-text">
                <span class="check-label">{o.label}</span>
                {o.sub && <span class="check-sub">{o.sub}</span>}
              </span>
            </label>
          ))}
        </fieldset>
      )}

      <section class="group progress-group">
        <div class="progress-head">
          <span class="group-title">経過</span>
          <div
            id="progress"
            class="bar"
            role="progressbar"
            aria-label="経過"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={s.progress ?? 0}
          >
            <div class="bar-fill" style={{ width: `${s.progress ?? 0}%` }} />
          </div>
          <span class="progress-pct">{s.progress === null ? '' : `${s.progress}%`}</span>
        </div>
        <Log lines={s.log} />
      </section>

      {s.result && <ResultPanel result={s.result} />}
    </form>
  );
}

function Log({ lines }: { lines: LogLine[] }) {
  const ref = useRef<HTMLDivElement>(null);
  // Follows the newest line unless the user has scrolled up to read.
  const stick = useRef(true);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (lines.length === 0) stick.current = true;
    if (stick.current) el.scrollTop = el.scrollHeight;
  }, [lines]);
  // The log shrinks when the result panel appears: keep the newest line in view then too.
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof ResizeObserver === 'undefined') return;
    const watch = new ResizeObserver(() => {
      if (stick.current) el.scrollTop = el.scrollHeight;
    });
    watch.observe(el);
    return () => watch.disconnect();
  }, []);
  return (
    <div
      id="log"
      class="log"
      role="log"
      aria-label="経過の記録"
      tabIndex={0}
      ref={ref}
      onScroll={(e) => {
        const el = e.currentTarget;
        stick.current = el.scrollHeight - el.scrollTop - el.clientHeight < 24;
      }}
    >
      {lines.length === 0 ? (
        <div class="log-empty">インストールを始めると、ここに経過が表示されます。</div>
      ) : (
        lines.map((l) => (
          <div key={l.id} class={`log-line${l.kind ? ` log-${l.kind}` : ''}`}>
            {l.text === '' ? '\u00a0' : l.text}
          </div>
        ))
      )}
    </div>
  );
}

function ResultPanel({ result }: { result: Result }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.scrollIntoView({ block: 'nearest' });
  }, [result]);
  return (
    <div
      id="result"
      ref={ref}
      class={`result ${result.ok ? 'result-ok' : 'result-failed'}`}
      role={result.ok ? 'status' : 'alert'}
      data-op={result.op}
      data-ok={String(result.ok)}
    >
      {result.ok ? <OkIcon /> : <ErrorIcon />}
      <div class="result-text">{result.message}</div>
    </div>
  );
}

function ConfirmDialog({ app, target, actions }: { app: string; target: string; actions: Actions }) {
  const ref = useRef<HTMLDivElement>(null);
  const onKey = (e: KeyboardEvent) => {
    // Tab stays inside the question while it is open.
    if (e.key !== 'Tab') return;
    const buttons = Array.from(ref.current?.querySelectorAll<HTMLButtonElement>('button') ?? []);
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const next = (at + (e.shiftKey ? -1 : 1) + buttons.length) % buttons.length;
    e.preventDefault();
    buttons[next]?.focus();
  };
  return (
    <div class="backdrop">
      <div
        id="confirm"
        ref={ref}
        class="dialog"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="confirm-title"
        aria-describedby="confirm-body"
        onKeyDown={onKey}
      >
        <div class="dialog-head">
          <WarnIcon size={22} />
          <h2 id="confirm-title">{app}を削除しますか？</h2>
        </div>
        <div id="confirm-body" class="dialog-body">
          <p>次のフォルダから{app}のプログラムを削除します。</p>
          <div class="path-box">{target}</div>
          <p class="dialog-note">設定と記録は残ります。</p>
        </div>
        <div class="dialog-buttons">
          <button id="confirm-ok" type="button" class="btn primary danger" onClick={() => void actions.uninstall()}>
            削除する
          </button>
          <button id="confirm-cancel" type="button" class="btn" onClick={() => actions.cancelUninstall()}>
            キャンセル
          </button>
        </div>
      </div>
    </div>
  );
}
