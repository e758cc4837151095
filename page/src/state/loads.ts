// Folder reads per tab. Each tab reads on its own, so a share that takes its
// time never holds up another tab; a newer read of a tab makes the answer of
// an older one stale; a timed refresh is skipped while a read of that tab is
// still out, so a slow folder never piles up requests.

export interface LoadTicket {
  tab: number;
  seq: number;
}

export class LoadTracker {
  private seqs = new Map<number, number>();
  private out = new Map<number, number>();

  begin(tab: number): LoadTicket {
    const seq = (this.seqs.get(tab) ?? 0) + 1;
    this.seqs.set(tab, seq);
    this.out.set(tab, (this.out.get(tab) ?? 0) + 1);
    return { tab, seq };
  }

  /** Marks the read as back; true when it is still the newest of its tab and should be shown. */
  finish(t: LoadTicket): boolean {
    const n = (this.out.get(t.tab) ?? 1) - 1;
    if (n <= 0) this.out.delete(t.tab);
    else this.out.set(t.tab, n);
    return this.seqs.get(t.tab) === t.seq;
  }

  busy(tab: number): boolean {
    return (this.out.get(tab) ?? 0) > 0;
  }

  forget(tab: number): void {
    this.seqs.delete(tab);
    this.out.delete(tab);
  }
}

export interface AutoRefreshGate {
  busy: boolean;
  dialogOpen: boolean;
  renaming: boolean;
  visible: boolean;
}

/** A timed refresh runs only when nothing would be disturbed or stacked by it. */
export function autoRefreshAllowed(g: AutoRefreshGate): boolean {
  return g.visible && !g.busy && !g.dialogOpen && !g.renaming;
}
