// Lock-state checks of the folder on screen: which files still need release.
// The program checks in the background; this follows its jobs, asking only
// for the results it has not sent yet, and keeps the state of each file for
// the rows' marks and the status bar. One instance per window, on the page's
// thread; a new folder visit drops what earlier visits started.

import type { Api, LockState } from '../bridge/api';
import { errorText } from '../bridge/client';

export type LockApi = Pick<Api, 'lockStart' | 'lockPoll' | 'lockCancel'>;

/** How long to wait between two polls of a running job. */
export const POLL_MS = 700;

export interface LockView {
  /** State by full path, for the files checked in this visit. */
  marks: ReadonlyMap<string, LockState>;
  /** Jobs still being followed. */
  running: number;
  /** Whether anything was checked (or is being checked) in this visit. */
  started: boolean;
  /** The last failure the program or the bridge reported; "" when none. */
  error: string;
}

export class LockChecks {
  private visit = 0;
  private seq = 0;
  private ids = new Set<string>();
  private view: LockView = { marks: new Map(), running: 0, started: false, error: '' };

  constructor(
    private readonly api: LockApi,
    private readonly onChange: (v: LockView) => void,
    private readonly wait: (ms: number) => Promise<void> = (ms) => new Promise((done) => window.setTimeout(done, ms)),
    private readonly newId: (seq: number) => string = (seq) => `lock-${Date.now().toString(36)}-${seq}`,
  ) {}

  get current(): LockView {
    return this.view;
  }

  /** Another folder is shown, or checks are switched off: every job of ours stops and the marks go. */
  reset(): void {
    this.visit++;
    for (const id of this.ids) this.api.lockCancel(id).catch(() => {});
    this.ids.clear();
    this.update({ marks: new Map(), running: 0, started: false, error: '' });
  }

  /**
   * Checks the files. The folder's own check is exclusive (the program stops
   * every other job for it); a re-check of a few files after a release runs
   * beside whatever is going on.
   */
  async check(paths: readonly string[], exclusive: boolean): Promise<void> {
    if (paths.length === 0) return;
    const visit = this.visit;
    const id = this.newId(++this.seq);
    this.ids.add(id);
    this.update({ running: this.view.running + 1, started: true, error: exclusive ? '' : this.view.error });
    const here = () => visit === this.visit;
    try {
      await this.api.lockStart(id, [...paths], exclusive);
      for (let since = 0; here();) {
        const a = await this.api.lockPoll(id, since);
        if (!here()) return;
        if (a.results.length > 0 || a.error) {
          const marks = new Map(this.view.marks);
          for (const [p, s] of a.results) marks.set(p, s);
          this.update({ marks, error: a.error || this.view.error });
        }
        since = a.next;
        if (a.done || a.gone) break;
        await this.wait(POLL_MS);
      }
    } catch (e) {
      if (here()) this.update({ error: errorText(e) });
    } finally {
      if (here()) {
        this.ids.delete(id);
        this.update({ running: this.view.running - 1 });
      }
    }
  }

  private update(change: Partial<LockView>) {
    this.view = { ...this.view, ...change };
    this.onChange(this.view);
  }
}

/** How many of the checked files still need release. */
export function needingRelease(marks: ReadonlyMap<string, LockState>): number {
  let n = 0;
  for (const s of marks.values()) if (s === 'ENABLED') n++;
  return n;
}

export const NEEDS_RELEASE_NOTE = '解除が必要なファイルです';
export const NOT_CHECKED_NOTE = '解除が必要か確かめられませんでした';

/** The status bar's cell: "" before any check of this visit. */
export function lockSummary(v: LockView): string {
  if (!v.started) return '';
  const n = needingRelease(v.marks).toLocaleString('ja-JP');
  if (v.running > 0) return `解除が必要: ${n} 件（確認中…）`;
  return v.error ? `解除が必要: ${n} 件（確かめられないファイルがあります）` : `解除が必要: ${n} 件`;
}

/** The files among the listed entries that a check takes: folders are not checked, and at most `max`. */
export function filesToCheck(
  items: readonly { name: string; dir: boolean }[],
  max: number,
  pathOf: (name: string) => string,
): string[] {
  if (max <= 0) return [];
  const out: string[] = [];
  for (const it of items) {
    if (out.length >= max) break;
    if (!it.dir) out.push(pathOf(it.name));
  }
  return out;
}
