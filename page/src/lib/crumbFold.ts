// How many of the address bar's leading crumbs go into its "…" menu so that
// the rest fits: none when all fit, otherwise the fewest that make room, and
// never the folder itself, which stays even when it must be cut short.

export interface CrumbMeasure {
  /** Each crumb's natural width, root first. */
  widths: number[];
  /** The arrow between two crumbs. */
  sep: number;
  /** The "…" button. */
  more: number;
}

export function foldCount(m: CrumbMeasure, available: number): number {
  const n = m.widths.length;
  if (n <= 1) return 0;
  const total = (from: number) => m.widths.slice(from).reduce((a, w) => a + w, 0) + (n - from - 1) * m.sep;
  if (total(0) <= available) return 0;
  for (let k = 1; k < n - 1; k++) {
    if (m.more + m.sep + total(k) <= available) return k;
  }
  return n - 1;
}
