// What the program answers about FAQ entries, read loosely: an older or newer
// program may leave fields out or send numbers as text, and the screen must
// still come up with sensible defaults rather than "undefined".

export interface FaqItem {
  id: number;
  question: string;
  answer: string;
  category: string;
  sortOrder: number;
  updatedAt: string | number | null;
}

export interface FaqList {
  items: FaqItem[];
  categories: string[];
  imageBase: string;
  /** How many entries there are without a filter, when the program says. */
  total: number | null;
}

/** A reply that says whether it worked, with the program's own Japanese text. */
export interface Outcome {
  ok: boolean;
  message: string;
  canceled: boolean;
  raw: Record<string, unknown>;
}

const record = (v: unknown): Record<string, unknown> =>
  v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Record<string, unknown>) : {};

const text = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');

function num(v: unknown): number | null {
  if (typeof v === 'number' && Number.isFinite(v)) return v;
  if (typeof v === 'string' && v.trim() !== '' && Number.isFinite(Number(v))) return Number(v);
  return null;
}

export function toItem(v: unknown, index: number): FaqItem | null {
  const r = record(v);
  const id = num(r.id);
  if (id === null) return null;
  const updated = r.updated_at ?? r.updatedAt;
  return {
    id,
    question: text(r.question).trim(),
    answer: text(r.answer),
    category: text(r.category).trim(),
    sortOrder: num(r.sort_order ?? r.sortOrder) ?? index,
    updatedAt: typeof updated === 'string' || typeof updated === 'number' ? updated : null,
  };
}

export function toList(v: unknown): FaqList {
  const r = record(v);
  const items: FaqItem[] = [];
  const seen = new Set<number>();
  (Array.isArray(r.items) ? r.items : []).forEach((raw, i) => {
    const item = toItem(raw, i);
    if (item && !seen.has(item.id)) {
      seen.add(item.id);
      items.push(item);
    }
  });
  const categories: string[] = [];
  for (const c of Array.isArray(r.categories) ? r.categories : []) {
    const name = text(typeof c === 'object' && c !== null ? record(c).name : c).trim();
    if (name && !categories.includes(name)) categories.push(name);
  }
  const total = num(r.total);
  return { items, categories, imageBase: text(r.image_base ?? r.imageBase), total };
}

export function toOutcome(v: unknown): Outcome {
  const r = record(v);
  return { ok: r.ok === true, message: text(r.message), canceled: r.canceled === true, raw: r };
}
