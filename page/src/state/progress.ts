// Progress of the long file operations (paste, move, delete): the program
// counts under an id the page picks, the page polls op_progress while the
// operation's own call is pending and shows a dialog once it has taken longer
// than SHOW_AFTER_MS, so quick operations never flash one. One tracker per
// page; the dialog subscribes to it.

import { formatSize } from './listing';

export interface OpProgress {
  running: boolean;
  cancelled: boolean;
  bytesDone: number;
  /** null until the program has counted them (and for good when it could not in time). */
  bytesTotal: number | null;
  itemsDone: number;
  itemsTotal: number | null;
  current: string;
  elapsed: number;
  /** Seconds left, null while unknown. */
  rest: number | null;
}

const num = (v: unknown): number | null => (typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : null);

export function toOpProgress(v: unknown): OpProgress {
  const r = (v && typeof v === 'object' ? v : {}) as Record<string, unknown>;
  return {
    running: r.running === true,
    cancelled: r.cancelled === true,
    bytesDone: num(r.bytes_done) ?? 0,
    bytesTotal: num(r.bytes_total),
    itemsDone: num(r.items_done) ?? 0,
    itemsTotal: num(r.items_total),
    current: typeof r.current === 'string' ? r.current : '',
    elapsed: num(r.elapsed) ?? 0,
    rest: num(r.rest),
  };
}

/** "残り 約 12 秒" / "残り 約 3 分"; "残り時間を計算しています…" while unknown. */
export function restText(rest: number | null): string {
  if (rest === null) return '残り時間を計算しています…';
  if (rest < 1) return '残り 1 秒未満';
  if (rest < 60) return `残り 約 ${Math.ceil(rest)} 秒`;
  if (rest < 3600) return `残り 約 ${Math.ceil(rest / 60)} 分`;
  const h = Math.floor(rest / 3600);
  return `残り 約 ${h} 時間 ${Math.ceil((rest - h * 3600) / 60)} 分`;
}

/** "12.0 MB / 40.0 MB" (or only what is done while the total is unknown). */
export function bytesText(p: OpProgress): string {
  const done = p.bytesDone > 0 ? formatSize(p.bytesDone) : '0 KB';
  return p.bytesTotal === null ? done : `${done} / ${formatSize(p.bytesTotal)}`;
}

export function itemsText(p: OpProgress): string {
  return p.itemsTotal === null ? `${p.itemsDone} 個` : `${p.itemsDone} / ${p.itemsTotal} 個`;
}

/** 0–1 for the bar, null when nothing is known yet (the bar then just moves). */
export function fraction(p: OpProgress): number | null {
  if (p.bytesTotal !== null && p.bytesTotal > 0) return Math.min(1, p.bytesDone / p.bytesTotal);
  if (p.itemsTotal !== null && p.itemsTotal > 0 && p.bytesTotal === 0) return Math.min(1, p.itemsDone / p.itemsTotal);
  return null;
}

export interface ShownOp {
  id: string;
  /** What is being done: 貼り付け, コピー, 移動, ごみ箱に移動. */
  title: string;
  progress: OpProgress | null;
  cancelling: boolean;
}

export interface ProgressApi {
  opProgress(id: string): Promise<unknown>;
  opCancel(id: string): Promise<unknown>;
}

export const SHOW_AFTER_MS = 500;
const POLL_MS = 250;

let counter = 0;
/** An id no other operation of this page (nor, practically, of another window) uses. */
export function newOpId(): string {
  counter += 1;
  return `op-${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8)}-${counter}`;
}

export function createOpTracker() {
  let shown: ShownOp[] = [];
  const listeners = new Set<(ops: ShownOp[]) => void>();
  const apis = new Map<string, ProgressApi>();
  const emit = () => {
    for (const l of listeners) l(shown);
  };
  const update = (id: string, change: (o: ShownOp) => ShownOp) => {
    shown = shown.map((o) => (o.id === id ? change(o) : o));
    emit();
  };

  return {
    subscribe(listener: (ops: ShownOp[]) => void): () => void {
      listeners.add(listener);
      listener(shown);
      return () => listeners.delete(listener);
    },

    /**
     * Runs `work` with a fresh id; once it has been pending for SHOW_AFTER_MS
     * it is shown and polled until it settles.
     */
    async track<T>(api: ProgressApi, title: string, work: (id: string) => Promise<T>): Promise<T> {
      const id = newOpId();
      apis.set(id, api);
      let settled = false;
      let poll: ReturnType<typeof setTimeout> | undefined;
      const tick = async () => {
        try {
          const p = toOpProgress(await api.opProgress(id));
          if (!settled) update(id, (o) => ({ ...o, progress: p }));
        } catch {
          // A missed poll changes nothing; the next one may answer.
        }
        if (!settled) poll = setTimeout(tick, POLL_MS);
      };
      const show = setTimeout(() => {
        if (settled) return;
        shown = [...shown, { id, title, progress: null, cancelling: false }];
        emit();
        void tick();
      }, SHOW_AFTER_MS);
      try {
        return await work(id);
      } finally {
        settled = true;
        clearTimeout(show);
        if (poll !== undefined) clearTimeout(poll);
        apis.delete(id);
        if (shown.some((o) => o.id === id)) {
          shown = shown.filter((o) => o.id !== id);
          emit();
        }
      }
    },

    cancel(id: string) {
      const api = apis.get(id);
      if (!api) return;
      update(id, (o) => ({ ...o, cancelling: true }));
      void api.opCancel(id).catch(() => {});
    },
  };
}

export type OpTracker = ReturnType<typeof createOpTracker>;

/** The page's one tracker. */
export const opTracker = createOpTracker();
