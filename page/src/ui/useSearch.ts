// Content search from the window: what the search panel shows and what its
// controls do. A content search asks first how long it will take and, when
// that is long, lets the user decide; the grep call then stays pending for
// the whole search while the progress is polled on other calls, and 中止
// asks the program to stop between files. The panel can be closed and opened
// again without losing the last result. Runs on the page's only thread.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { GrepOptions } from '../bridge/api';
import { errorText } from '../bridge/client';
import { parentPath } from '../lib/paths';
import { storage } from '../lib/storage';
import {
  DEFAULT_OPTIONS,
  estimateIsLong,
  toGrepEstimate,
  toGrepInfo,
  toGrepProgress,
  toGrepResult,
  type GrepHit,
  type GrepInfo,
  type GrepProgress,
  type GrepResult,
  type KindCount,
} from '../state/search';
import { shownFolder } from '../state/store';
import type { Navigation } from './useNavigation';
import { useWindow } from './windowContext';

export type OpenHow = 'auto' | 'editor' | 'default' | 'ocrtext';

export type SearchPhase =
  | { kind: 'idle' }
  | { kind: 'estimating' }
  | { kind: 'confirm'; files: number; seconds: number; kinds: KindCount[] }
  | { kind: 'running'; progress: GrepProgress | null; cancelling: boolean }
  | { kind: 'done'; result: Extract<GrepResult, { ok: true }>; pattern: string }
  | { kind: 'failed'; message: string };

export interface SearchForm {
  folder: string;
  text: string;
  opts: GrepOptions;
}

const OPTIONS_KEY = 'zelmo.searchOptions';
export const POLL_MS = 300;

function readOptions(): GrepOptions {
  try {
    const saved = JSON.parse(storage.get(OPTIONS_KEY) ?? '{}') as Record<string, unknown>;
    const out = { ...DEFAULT_OPTIONS };
    for (const k of Object.keys(out) as (keyof GrepOptions)[]) if (typeof saved[k] === 'boolean') out[k] = saved[k];
    return out;
  } catch {
    return { ...DEFAULT_OPTIONS };
  }
}

export function useSearch(nav: Pick<Navigation, 'openInNewTab' | 'revealIn'>) {
  const { api, state, say, failed, refs } = useWindow();
  const current = shownFolder(state).path;
  const [open, setOpen] = useState(false);
  const [form, setForm] = useState<SearchForm>(() => ({ folder: '', text: '', opts: readOptions() }));
  const [phase, setPhase] = useState<SearchPhase>({ kind: 'idle' });
  const [info, setInfo] = useState<GrepInfo | null>(null);
  /** Grows each time the panel wants the text box focused. */
  const [focusSeq, setFocusSeq] = useState(0);
  // Answers of an older run (a search started again, an estimate dropped) are not shown.
  const run = useRef(0);
  const phaseRef = useRef(phase);
  phaseRef.current = phase;

  const busy = phase.kind === 'estimating' || phase.kind === 'running';

  const show = () => {
    // The folder on screen is where the user means to look, unless a search is on its way.
    if (!busy && current) setForm((f) => ({ ...f, folder: current }));
    setOpen(true);
    setFocusSeq((n) => n + 1);
    if (!info)
      api.grepInfo().then(
        (v) => setInfo(toGrepInfo(v)),
        () => {},
      );
  };

  // Picking a folder in the navigation pane while the panel is open makes it the place to search.
  useEffect(() => {
    const k = phaseRef.current.kind;
    if (open && current && k !== 'estimating' && k !== 'running') setForm((f) => ({ ...f, folder: current }));
  }, [current]);

  const close = () => {
    setOpen(false);
    if (phaseRef.current.kind === 'confirm') setPhase({ kind: 'idle' });
    window.setTimeout(() => refs.list.current?.focus(), 0);
  };

  const setOptions = (opts: GrepOptions) => {
    setForm((f) => ({ ...f, opts }));
    storage.set(OPTIONS_KEY, JSON.stringify(opts));
  };

  const runSearch = async (id: number, f: SearchForm) => {
    setPhase({ kind: 'running', progress: null, cancelling: false });
    let answer: GrepResult;
    try {
      answer = toGrepResult(await api.grep(f.folder, f.text, f.opts));
    } catch (e) {
      answer = { ok: false, message: errorText(e) };
    }
    if (run.current !== id) return;
    setPhase(
      answer.ok ? { kind: 'done', result: answer, pattern: f.text } : { kind: 'failed', message: answer.message },
    );
  };

  const start = async () => {
    if (busy) return;
    const f = { ...form, folder: form.folder.trim() };
    // Worded as the program words it, which would refuse the search after counting the files.
    if (f.text === '') {
      setPhase({ kind: 'failed', message: '探す文字が空です' });
      return;
    }
    const id = ++run.current;
    if (f.opts.names) {
      void runSearch(id, f);
      return;
    }
    setPhase({ kind: 'estimating' });
    let est;
    try {
      est = toGrepEstimate(await api.grepEstimate(f.folder, f.opts));
    } catch (e) {
      est = { ok: false as const, message: errorText(e) };
    }
    if (run.current !== id) return;
    if (!est.ok) setPhase({ kind: 'failed', message: est.message });
    else if (estimateIsLong(est))
      setPhase({ kind: 'confirm', files: est.files, seconds: est.seconds, kinds: est.kinds });
    else void runSearch(id, f);
  };

  const confirmStart = () => {
    if (phaseRef.current.kind !== 'confirm') return;
    void runSearch(run.current, { ...form, folder: form.folder.trim() });
  };

  const dropEstimate = () => {
    if (phaseRef.current.kind !== 'confirm') return;
    run.current++;
    setPhase({ kind: 'idle' });
    setFocusSeq((n) => n + 1);
  };

  const cancel = () => {
    const p = phaseRef.current;
    if (p.kind !== 'running' || p.cancelling) return;
    setPhase({ ...p, cancelling: true });
    api.grepCancel().catch(() => {});
  };

  // While grep is pending its progress comes from other calls, one at a time.
  const running = phase.kind === 'running';
  useEffect(() => {
    if (!running) return;
    const id = run.current;
    let asking = false;
    const poll = () => {
      if (asking) return;
      asking = true;
      api.grepProgress().then(
        (v) => {
          asking = false;
          const p = phaseRef.current;
          if (run.current === id && p.kind === 'running') setPhase({ ...p, progress: toGrepProgress(v) });
        },
        () => (asking = false),
      );
    };
    poll();
    const timer = window.setInterval(poll, POLL_MS);
    return () => window.clearInterval(timer);
  }, [running]);

  const openHit = async (hit: GrepHit, how: OpenHow) => {
    let answer: string;
    try {
      answer = await api.grepOpen(hit.raw, how);
    } catch (e) {
      answer = errorText(e);
    }
    if (answer !== '') failed(`「${hit.name}」を開けませんでした`, answer);
    else say(`「${hit.name}」を開きました`, 'ok');
  };

  /** The folder holding the hit, in a new tab of the file list, with the hit selected. */
  const openFolder = (hit: GrepHit) => {
    const folder = parentPath(hit.path);
    if (!folder) return;
    nav.openInNewTab(folder);
    nav.revealIn(folder, [hit.name]);
    close();
  };

  return {
    open,
    form,
    phase,
    info,
    focusSeq,
    busy,
    show,
    close,
    setFolder: (folder: string) => setForm((f) => ({ ...f, folder })),
    setText: (text: string) => setForm((f) => ({ ...f, text })),
    setOptions,
    start,
    confirmStart,
    dropEstimate,
    cancel,
    openHit,
    openFolder,
  };
}

export type Search = ReturnType<typeof useSearch>;
