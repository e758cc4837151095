// The search panel over the file list: where to look, what to look for and
// how, then the estimate to confirm, the progress with 中止, and the result
// with its summary, its hits and the files that could not be read. What the
// controls do is in useSearch.ts; Esc closes the panel.

import { useLayoutEffect, useRef } from 'preact/hooks';
import type { GrepOptions } from '../bridge/api';
import {
  estimateText,
  progressRatio,
  progressText,
  scopeText,
  summaryNotes,
  summaryText,
  type GrepHit,
} from '../state/search';
import { IconClose, IconEditor, IconEye, IconFolder, IconOpen, IconSearch, IconWarning } from './icons';
import { menuBelow, type MenuItem } from './Menu';
import { SearchResults } from './SearchResults';
import type { Search } from './useSearch';
import { useWindow } from './windowContext';

const OPTION_LABELS: [keyof GrepOptions, string, string][] = [
  ['case', '大文字と小文字を区別', 'A と a を別の文字として探します'],
  ['regex', '正規表現', '探す文字を正規表現として扱います'],
  ['recursive', 'サブフォルダも', 'フォルダの中のフォルダも探します'],
  ['hidden', '隠しフォルダも', '名前が「.」で始まるフォルダにも入ります'],
  ['names', '名前で探す', '中身ではなくファイル名とフォルダ名から探します'],
  ['images', '画像も読む', '画像の文字を読み取って探します（初めての画像は時間がかかります）'],
];

export function SearchPanel({ search }: { search: Search }) {
  const { dispatch } = useWindow();
  const { form, phase, info } = search;
  const textRef = useRef<HTMLInputElement>(null);
  const resultsKey = useRef(0);
  const lastResult = useRef<unknown>(null);

  useLayoutEffect(() => {
    textRef.current?.focus();
    textRef.current?.select();
  }, [search.focusSeq]);

  const hitMenu = (hit: GrepHit, x: number, y: number, el?: HTMLElement) => {
    const items: MenuItem[] = [
      { label: '開く', icon: <IconOpen />, shortcut: 'Enter', action: () => void search.openHit(hit, 'auto') },
      { separator: true },
      { label: 'エディタで開く', icon: <IconEditor />, action: () => void search.openHit(hit, 'editor') },
      { label: '既定のアプリで開く', icon: <IconOpen />, action: () => void search.openHit(hit, 'default') },
      { label: 'フォルダを開く', icon: <IconFolder />, action: () => search.openFolder(hit) },
    ];
    if (hit.ocr)
      items.push({
        label: '文字認識の結果を開く',
        icon: <IconEye />,
        action: () => void search.openHit(hit, 'ocrtext'),
      });
    const returnFocus = document.activeElement as HTMLElement | null;
    dispatch({ type: 'menu', menu: el ? menuBelow(el, items, true) : { x, y, items, returnFocus } });
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.isComposing || e.keyCode === 229) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      if (phase.kind === 'confirm') search.dropEstimate();
      else search.close();
    }
  };

  if (phase.kind === 'done' && lastResult.current !== phase.result) {
    lastResult.current = phase.result;
    resultsKey.current++;
  }

  const scope = info ? scopeText(info, form.opts.images) : null;
  const ratio = phase.kind === 'running' ? progressRatio(phase.progress) : null;

  return (
    <section class="search-panel" role="region" aria-label="検索" onKeyDown={onKeyDown}>
      <div class="search-head">
        <IconSearch />
        <span class="search-title">フォルダ内を検索</span>
        <button class="search-close" title="閉じる (Esc)" aria-label="検索を閉じる" onClick={search.close}>
          <IconClose />
        </button>
      </div>
      <form
        class="search-form"
        onSubmit={(e) => {
          e.preventDefault();
          void search.start();
        }}
      >
        <label class="search-field">
          <span class="search-label">場所</span>
          <input
            class="field-input"
            type="text"
            value={form.folder}
            spellcheck={false}
            aria-label="探す場所"
            onInput={(e) => search.setFolder((e.target as HTMLInputElement).value)}
          />
        </label>
        <div class="search-field">
          <span class="search-label">探す文字</span>
          <input
            ref={textRef}
            class="field-input"
            type="text"
            value={form.text}
            spellcheck={false}
            placeholder={form.opts.names ? 'ファイル名・フォルダ名の一部' : 'ファイルの中の文字'}
            aria-label="探す文字"
            onInput={(e) => search.setText((e.target as HTMLInputElement).value)}
            onKeyDown={(e) => {
              // Enter also confirms a kana-kanji conversion; that one is not ours.
              if (e.isComposing || e.keyCode === 229) return;
              if (e.key === 'Enter') {
                e.preventDefault();
                void search.start();
              } else if (e.key === 'ArrowDown') {
                const list = (e.currentTarget as HTMLElement)
                  .closest('.search-panel')
                  ?.querySelector<HTMLElement>('.search-results');
                if (list) {
                  e.preventDefault();
                  list.focus();
                }
              }
            }}
          />
          <button class="btn primary search-go" type="submit" disabled={search.busy}>
            検索
          </button>
        </div>
        <div class="search-options" role="group" aria-label="検索の条件">
          {OPTION_LABELS.map(([key, label, tip]) => {
            const noOcr = key === 'images' && info !== null && !info.ocr.ready;
            return (
              <label
                key={key}
                class={`search-option${noOcr ? ' unavailable' : ''}`}
                title={noOcr ? `この PC では文字認識が使えません：${info.ocr.why}` : tip}
              >
                <input
                  type="checkbox"
                  checked={form.opts[key]}
                  onChange={(e) => search.setOptions({ ...form.opts, [key]: (e.target as HTMLInputElement).checked })}
                />
                {label}
                {noOcr && <IconWarning />}
              </label>
            );
          })}
        </div>
        {info && !info.ocr.ready && form.opts.images && !form.opts.names && (
          <div class="search-ocr-note" role="note">
            <IconWarning />
            <div>
              <div>この PC では画像の文字を読み取れません。読み取り済みの画像だけを探します。</div>
              <div class="search-ocr-why">{info.ocr.why}</div>
            </div>
          </div>
        )}
        {scope && !form.opts.names && (
          <div class="search-scope" title={scope.tip}>
            {scope.line}
          </div>
        )}
      </form>

      <div class="search-status" aria-live="polite">
        {phase.kind === 'estimating' && (
          <div class="search-line">
            <span class="spinner small" aria-hidden="true" />
            <span class="grow">対象のファイルを数えています…</span>
          </div>
        )}
        {phase.kind === 'confirm' && (
          <Estimate phase={phase} onStart={search.confirmStart} onDrop={search.dropEstimate} />
        )}
        {phase.kind === 'running' && (
          <div class="search-progress">
            <div class="search-line">
              <span class="grow">{phase.cancelling ? '中止しています…' : '検索しています…'}</span>
              <button class="btn" type="button" disabled={phase.cancelling} onClick={search.cancel}>
                中止
              </button>
            </div>
            <div
              class={`progress${ratio === null ? ' indeterminate' : ''}`}
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={ratio === null ? undefined : Math.round(ratio * 100)}
            >
              <div class="progress-fill" style={ratio === null ? undefined : { width: `${ratio * 100}%` }} />
            </div>
            <div class="search-sub">{progressText(phase.progress)}</div>
          </div>
        )}
        {phase.kind === 'failed' && (
          <div class="search-error" role="alert">
            <IconWarning />
            <span>{phase.message}</span>
          </div>
        )}
        {phase.kind === 'done' && (
          <div class="search-summary">
            <span class="summary-main">{summaryText(phase.result)}</span>
            {summaryNotes(phase.result).map((n) => (
              <span key={n} class="summary-note">
                {n}
              </span>
            ))}
          </div>
        )}
      </div>

      {phase.kind === 'done' &&
        (phase.result.hits.length > 0 ? (
          <SearchResults
            hits={phase.result.hits}
            nameMode={phase.result.exts.length === 1 && phase.result.exts[0] === '（名前）'}
            resultKey={resultsKey.current}
            onOpen={(h) => void search.openHit(h, 'auto')}
            onMenu={hitMenu}
          />
        ) : (
          <div class="search-none">「{phase.pattern}」は見つかりませんでした</div>
        ))}
      {phase.kind !== 'done' && <div class="search-fill" />}

      {phase.kind === 'done' && phase.result.skipped.length > 0 && (
        <details class="search-skipped">
          <summary>読めなかったファイル（{phase.result.skipped.length}）</summary>
          <ul>
            {phase.result.skipped.map((s, i) => (
              <li key={i}>{s}</li>
            ))}
          </ul>
        </details>
      )}
    </section>
  );
}

function Estimate(p: {
  phase: { files: number; seconds: number; kinds: { kind: string; label: string; n: number }[] };
  onStart: () => void;
  onDrop: () => void;
}) {
  const t = estimateText(p.phase);
  const startRef = useRef<HTMLButtonElement>(null);
  useLayoutEffect(() => startRef.current?.focus(), []);
  return (
    <div class="search-estimate" role="group" aria-label="所要時間の見積もり">
      <div class="estimate-title">時間がかかりそうです：{t.total}</div>
      <div class="search-sub">{t.kinds}</div>
      <div class="estimate-buttons">
        <button ref={startRef} class="btn primary" type="button" onClick={p.onStart}>
          開始
        </button>
        <button class="btn" type="button" onClick={p.onDrop}>
          やめる
        </button>
      </div>
    </div>
  );
}
