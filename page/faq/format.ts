// The short texts the FAQ screen builds from numbers and filters.

/** "15 件", or "3 件（全 15 件中）" while a filter leaves some out. */
export function countText(shown: number, total: number | null, filtered: boolean): string {
  if (filtered && total !== null && total >= shown) return `${shown} 件（全 ${total} 件中）`;
  return `${shown} 件`;
}

/** What the empty list says, by why it is empty. */
export function emptyText(query: string, category: string): string {
  const q = query.trim();
  if (q !== '') return `「${q}」に合う FAQ はありません。`;
  if (category !== '') return `分類「${category}」の FAQ はありません。`;
  return 'FAQ はまだありません。「追加」から作れます。';
}

const pad = (n: number) => String(n).padStart(2, '0');

function fromDate(d: Date): string {
  return `${d.getFullYear()}/${pad(d.getMonth() + 1)}/${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/**
 * The update time as "2024/05/01 10:20". The program may send text
 * ("2024-05-01 10:20:33", ISO with T or zone) or seconds / milliseconds since 1970;
 * text it does not recognise is shown as sent.
 */
export function formatUpdated(v: string | number | null | undefined): string {
  if (v === null || v === undefined || v === '') return '';
  if (typeof v === 'number' || /^\d{9,}$/.test(v)) {
    const n = Number(v);
    if (!Number.isFinite(n) || n <= 0) return '';
    return fromDate(new Date(n < 1e11 ? n * 1000 : n));
  }
  const s = v.trim();
  // With a zone the time is converted to this PC's; without one it is already local.
  if (/(Z|[+-]\d{2}:?\d{2})$/i.test(s) && /^\d{4}-\d{2}-\d{2}T/.test(s)) {
    const d = new Date(s);
    if (!Number.isNaN(d.getTime())) return fromDate(d);
  }
  const m = /^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:[ T](\d{1,2}):(\d{2}))?/.exec(s);
  if (!m) return s;
  const date = `${m[1]}/${pad(Number(m[2]))}/${pad(Number(m[3]))}`;
  return m[4] === undefined ? date : `${date} ${pad(Number(m[4]))}:${m[5]}`;
}

/** Up to `max` questions for a confirmation, with how many more there are. */
export function listSample(questions: readonly string[], max = 5): { shown: string[]; more: number } {
  return { shown: questions.slice(0, max), more: Math.max(0, questions.length - max) };
}

/** What an import did, for a reply that came without its own message. */
export function importSummary(reply: Record<string, unknown>): string {
  const parts: string[] = [];
  const add = (key: string, label: string) => {
    const n = reply[key];
    if (typeof n === 'number' && n > 0) parts.push(`${label} ${n} 件`);
  };
  add('added', '追加');
  add('updated', '上書き');
  add('skipped', 'そのまま');
  return parts.length > 0 ? `取り込みました（${parts.join('・')}）` : '取り込みました';
}
