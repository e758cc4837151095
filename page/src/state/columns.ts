// The list's columns: the widths the user dragged and the columns hidden from
// the header's menu, kept in the page's storage between starts, and how they
// are fitted into the list's width. The name column takes what is left and
// cannot be hidden. When the list is narrow the type column gives way first,
// then the name down to its least, then the date; the size column keeps its
// width so that sizes never clip.

export type ColumnKey = 'name' | 'mtime' | 'type' | 'size';
export type SizedColumn = Exclude<ColumnKey, 'name'>;

export interface ColumnsState {
  widths: Record<SizedColumn, number>;
  hidden: SizedColumn[];
}

export const COLUMNS_KEY = 'zelmo.columns.v1';
export const SIZED: SizedColumn[] = ['mtime', 'type', 'size'];

export const DEFAULT_WIDTHS: Record<SizedColumn, number> = { mtime: 138, type: 190, size: 92 };
/** Narrowest a drag may make a column. */
export const MIN_WIDTH = 56;
export const MAX_WIDTH = 600;
/** The name column: what it keeps before the others give way, and the least it is ever drawn. */
export const NAME_WANT = 180;
export const NAME_MIN = 110;
/** How far the type and date columns shrink when the list is narrow. */
const SQUEEZE_MIN: Record<SizedColumn, number> = { mtime: 96, type: 64, size: Infinity };

export const DEFAULT_COLUMNS: ColumnsState = { widths: { ...DEFAULT_WIDTHS }, hidden: [] };

const clampWidth = (w: number) => Math.round(Math.min(MAX_WIDTH, Math.max(MIN_WIDTH, w)));

export function setWidth(s: ColumnsState, key: SizedColumn, width: number): ColumnsState {
  const w = clampWidth(width);
  return w === s.widths[key] ? s : { ...s, widths: { ...s.widths, [key]: w } };
}

/** Hides a shown column or shows a hidden one; the name column stays. */
export function toggleColumn(s: ColumnsState, key: ColumnKey): ColumnsState {
  if (key === 'name') return s;
  const hidden = s.hidden.includes(key) ? s.hidden.filter((k) => k !== key) : [...s.hidden, key];
  return { ...s, hidden: SIZED.filter((k) => hidden.includes(k)) };
}

export function isShown(s: ColumnsState, key: ColumnKey): boolean {
  return key === 'name' || !s.hidden.includes(key);
}

export function serializeColumns(s: ColumnsState): string {
  return JSON.stringify(s);
}

/** Reads what serializeColumns wrote; anything missing or damaged takes its default. */
export function readColumns(text: string | null): ColumnsState {
  if (!text) return DEFAULT_COLUMNS;
  let raw: unknown;
  try {
    raw = JSON.parse(text);
  } catch {
    return DEFAULT_COLUMNS;
  }
  if (!raw || typeof raw !== 'object') return DEFAULT_COLUMNS;
  const r = raw as { widths?: Record<string, unknown>; hidden?: unknown };
  const widths = { ...DEFAULT_WIDTHS };
  for (const k of SIZED) {
    const w = r.widths?.[k];
    if (typeof w === 'number' && Number.isFinite(w)) widths[k] = clampWidth(w);
  }
  const hidden = Array.isArray(r.hidden) ? SIZED.filter((k) => (r.hidden as unknown[]).includes(k)) : [];
  return { widths, hidden };
}

/**
 * The widths drawn in a list `available` pixels wide, for the shown columns in
 * order (name first; its entry is the least it gets, the rest of the row is
 * its too). Type gives way first, then the name, then date; size never does.
 */
export function fitColumns(s: ColumnsState, available: number): { key: ColumnKey; width: number }[] {
  const shown = SIZED.filter((k) => isShown(s, k));
  const w: Record<SizedColumn, number> = { ...s.widths };
  let over = NAME_WANT + shown.reduce((sum, k) => sum + w[k], 0) - available;
  const squeeze = (k: SizedColumn) => {
    if (over <= 0 || !shown.includes(k)) return;
    const give = Math.min(over, Math.max(0, w[k] - SQUEEZE_MIN[k]));
    w[k] -= give;
    over -= give;
  };
  squeeze('type');
  // Then the name, down to its least, before the date is cut short.
  const nameGives = Math.min(Math.max(0, over), NAME_WANT - NAME_MIN);
  over -= nameGives;
  squeeze('mtime');
  const name = NAME_WANT - nameGives;
  return [{ key: 'name' as ColumnKey, width: name }, ...shown.map((k) => ({ key: k as ColumnKey, width: w[k] }))];
}

/** The grid's column template for fitColumns' answer. */
export function gridTemplate(cols: { key: ColumnKey; width: number }[]): string {
  return cols.map((c) => (c.key === 'name' ? `minmax(${c.width}px, 1fr)` : `${c.width}px`)).join(' ');
}
