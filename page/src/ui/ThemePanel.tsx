// The 表示と配色 panel: the six colour schemes, the custom background, the
// bar and the title bar colour (typed, taken from the screen with スポイト or
// chosen in the colour dialog), and the schemes used lately to go back to.
// Every change shows at once and is stored at once, as desktop settings
// windows do; picking from the history keeps the history's order.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { errorText } from '../bridge/client';
import {
  THEME_LABELS,
  THEME_NAMES,
  baseColours,
  isHex,
  normalHex,
  sameScheme,
  schemeOf,
  titleColour,
  toColour,
  toHistory,
  withColour,
  type Scheme,
} from '../state/theme';
import { IconCheck, IconDropper, IconPalette } from './icons';
import { paintScheme } from './paintScheme';
import { useWindow } from './windowContext';

type Which = 'bg' | 'bar' | 'title';

const FIELD_TITLES: Record<Which, string> = { bg: '背景色', bar: 'バーの色', title: 'タイトルバーの色' };

export function ThemePanel(props: { onClose: () => void }) {
  const { api, get, dispatch } = useWindow();
  const [scheme, setScheme] = useState<Scheme>(() => schemeOf(get().settings ?? {}));
  const [history, setHistory] = useState<Scheme[]>([]);
  const [error, setError] = useState('');
  // A picker or the colour dialog is open; the panel waits for it.
  const [busy, setBusy] = useState<Which | null>(null);
  const boxRef = useRef<HTMLDivElement>(null);

  const loadHistory = async () => {
    try {
      setHistory(toHistory(await api.themeHistory()));
    } catch {
      setHistory([]);
    }
  };
  useEffect(() => void loadHistory(), []);
  useLayoutEffect(() => boxRef.current?.querySelector<HTMLElement>('.scheme-card.on')?.focus(), []);

  const apply = async (next: Scheme, record = true) => {
    if (sameScheme(next, scheme)) return;
    setScheme(next);
    paintScheme(next);
    api.paintTitle(titleColour(next)).catch(() => {});
    dispatch({ type: 'schemeChanged', theme: next.theme, bg: next.bg, bar: next.bar, title_color: next.title });
    try {
      const msg = await api.setTheme(next.theme, next.bg, next.bar, record, next.title);
      setError(msg ? `配色を保存できませんでした：${msg}` : '');
      if (!msg && record) void loadHistory();
    } catch (e) {
      setError(`配色を保存できませんでした：${errorText(e)}`);
    }
  };

  const setColour = (which: Which, colour: string) => {
    if (colour) void apply(withColour(scheme, which, colour));
  };

  const fromScreen = async (which: Which) => {
    setBusy(which);
    try {
      setColour(which, toColour(await api.pickColor()));
    } catch (e) {
      setError(`スポイトを使えませんでした：${errorText(e)}`);
    } finally {
      setBusy(null);
    }
  };

  const fromDialog = async (which: Which, current: string) => {
    setBusy(which);
    try {
      setColour(which, toColour(await api.askColor(current, FIELD_TITLES[which])));
    } catch (e) {
      setError(`色の設定画面を出せませんでした：${errorText(e)}`);
    } finally {
      setBusy(null);
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.isComposing || e.keyCode === 229) return e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      props.onClose();
    }
    e.stopPropagation();
  };

  const colours = baseColours(scheme);
  const field = (which: Which, value: string) => (
    <ColourField
      title={FIELD_TITLES[which]}
      value={value}
      busy={busy !== null}
      onChange={(c) => setColour(which, c)}
      onPick={() => void fromScreen(which)}
      onDialog={() => void fromDialog(which, value)}
    />
  );

  return (
    <div class="dialog-backdrop" onMouseDown={(e) => e.target === e.currentTarget && props.onClose()}>
      <div
        ref={boxRef}
        class="dialog scheme-panel"
        role="dialog"
        aria-modal="true"
        aria-labelledby="scheme-title"
        onKeyDown={onKeyDown}
      >
        <div class="dialog-title scheme-head" id="scheme-title">
          <IconPalette size={20} />
          表示と配色
        </div>
        <div class="dialog-body scheme-body">
          <div class="scheme-section" role="radiogroup" aria-label="配色">
            <div class="scheme-label">配色</div>
            <div class="scheme-cards">
              {THEME_NAMES.map((name) => {
                const look = baseColours(name === scheme.theme ? scheme : { ...scheme, theme: name, bar: 'auto' });
                const on = name === scheme.theme;
                return (
                  <button
                    key={name}
                    class={`scheme-card${on ? ' on' : ''}`}
                    role="radio"
                    aria-checked={on}
                    onClick={() =>
                      void apply({ ...scheme, theme: name, bg: name === 'custom' ? scheme.bg || colours.bg : '' })
                    }
                  >
                    <SchemeSample bg={look.bg} bar={look.bar} />
                    <span class="scheme-name">
                      {on && <IconCheck size={14} />}
                      {THEME_LABELS[name]}
                    </span>
                  </button>
                );
              })}
            </div>
          </div>

          <div class="scheme-section">
            <div class="scheme-label">色</div>
            <div class="scheme-rows">
              <div class="scheme-row">
                <span class="scheme-row-label">背景</span>
                {field('bg', colours.bg)}
                {scheme.theme !== 'custom' && <span class="scheme-note">変えるとカスタムになります</span>}
              </div>
              <div class="scheme-row">
                <span class="scheme-row-label">バー</span>
                <label class="scheme-check">
                  <input
                    type="checkbox"
                    checked={scheme.bar === 'auto'}
                    onChange={(e) =>
                      void apply({ ...scheme, bar: (e.target as HTMLInputElement).checked ? 'auto' : colours.bar })
                    }
                  />
                  自動
                </label>
                {field('bar', colours.bar)}
              </div>
              <div class="scheme-row">
                <span class="scheme-row-label">タイトルバー</span>
                <select
                  class="scheme-select"
                  value={isHex(scheme.title) ? 'color' : scheme.title}
                  onChange={(e) => {
                    const v = (e.target as HTMLSelectElement).value;
                    void apply({ ...scheme, title: v === 'color' ? titleColour(scheme) || colours.bar : v });
                  }}
                >
                  <option value="auto">バーと同じ色</option>
                  <option value="color">色を指定</option>
                  <option value="off">使わない（システムの色）</option>
                </select>
                {isHex(scheme.title) && field('title', scheme.title)}
              </div>
            </div>
          </div>

          <div class="scheme-section">
            <div class="scheme-label">最近使った配色</div>
            {history.length === 0 ? (
              <div class="scheme-empty">配色を変えると、ここから元に戻せます。</div>
            ) : (
              <div class="scheme-history">
                {history.map((h, i) => {
                  const look = baseColours(h);
                  const on = sameScheme(h, scheme);
                  return (
                    <button
                      key={i}
                      class={`scheme-past${on ? ' on' : ''}`}
                      title={describe(h)}
                      aria-label={describe(h)}
                      onClick={() => void apply(h, false)}
                    >
                      <SchemeSample bg={look.bg} bar={look.bar} title={titleColour(h)} />
                    </button>
                  );
                })}
              </div>
            )}
          </div>
          <div class="dialog-hint scheme-error" aria-live="polite">
            {error || '\u00a0'}
          </div>
        </div>
        <div class="dialog-buttons">
          <button class="btn primary" onClick={props.onClose}>
            閉じる
          </button>
        </div>
      </div>
    </div>
  );
}

/** A small picture of a window in the scheme: the title bar, the bar and the page. */
function SchemeSample(props: { bg: string; bar: string; title?: string }) {
  return (
    <span class="scheme-sample" style={{ background: props.bg }} aria-hidden="true">
      {props.title !== undefined && (
        <span class="scheme-sample-title" style={{ background: props.title || '#dfe1e5' }} />
      )}
      <span class="scheme-sample-bar" style={{ background: props.bar }} />
      <span class="scheme-sample-line" />
      <span class="scheme-sample-line short" />
    </span>
  );
}

function ColourField(props: {
  title: string;
  value: string;
  busy: boolean;
  onChange: (c: string) => void;
  onPick: () => void;
  onDialog: () => void;
}) {
  const [text, setText] = useState(props.value);
  useEffect(() => setText(props.value), [props.value]);
  const bad = text.trim() !== '' && normalHex(text) === '';
  const commit = () => {
    const c = normalHex(text);
    if (c && c !== props.value) props.onChange(c);
    else if (!c) setText(props.value);
  };
  return (
    <span class="colour-field">
      <button
        class="colour-swatch"
        style={{ background: props.value }}
        title={`${props.title}を色の設定画面で選ぶ`}
        aria-label={`${props.title}を色の設定画面で選ぶ`}
        disabled={props.busy}
        onClick={props.onDialog}
      />
      <input
        class={`colour-text${bad ? ' bad' : ''}`}
        type="text"
        value={text}
        spellcheck={false}
        maxLength={7}
        aria-label={`${props.title}（#rrggbb）`}
        onInput={(e) => setText((e.target as HTMLInputElement).value)}
        onBlur={commit}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && !e.isComposing) commit();
        }}
      />
      <button class="btn small" disabled={props.busy} title="画面上の色を取る（Esc でやめる）" onClick={props.onPick}>
        <IconDropper />
        スポイト
      </button>
      <button class="btn small" disabled={props.busy} onClick={props.onDialog}>
        色の設定…
      </button>
    </span>
  );
}

function describe(s: Scheme): string {
  const parts = [THEME_LABELS[s.theme]];
  if (s.theme === 'custom' && s.bg) parts.push(`背景 ${s.bg}`);
  parts.push(s.bar === 'auto' ? 'バー 自動' : `バー ${s.bar}`);
  parts.push(
    s.title === 'auto' ? 'タイトル バーと同じ' : s.title === 'off' ? 'タイトル システム' : `タイトル ${s.title}`,
  );
  return parts.join('・');
}
