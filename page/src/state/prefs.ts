// The page's own preferences, which the program does not need to know about.

import type { SortOrder } from './listing';

export interface Prefs {
  sidebarWidth: number;
  sort: SortOrder;
  collapsed: Record<string, boolean>;
}

export const PREFS_KEY = 'zelmo.prefs.v1';

export const DEFAULT_PREFS: Prefs = {
  sidebarWidth: 240,
  sort: { key: 'name', desc: false },
  collapsed: {},
};

const SORT_KEYS = ['name', 'mtime', 'type', 'size'];

export function readPrefs(text: string | null): Prefs {
  if (!text) return DEFAULT_PREFS;
  try {
    const r = JSON.parse(text) as Partial<Prefs>;
    const width = typeof r.sidebarWidth === 'number' ? Math.min(480, Math.max(160, r.sidebarWidth)) : 240;
    const sort =
      r.sort && SORT_KEYS.includes(r.sort.key) ? { key: r.sort.key, desc: r.sort.desc === true } : DEFAULT_PREFS.sort;
    const collapsed: Record<string, boolean> = {};
    if (r.collapsed && typeof r.collapsed === 'object') {
      for (const [k, v] of Object.entries(r.collapsed)) if (v === true) collapsed[k] = true;
    }
    return { sidebarWidth: width, sort, collapsed };
  } catch {
    return DEFAULT_PREFS;
  }
}
