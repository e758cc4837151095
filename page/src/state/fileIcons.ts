// The list's icons as the desktop draws them. Type icons are asked once per
// extension for the page's life; items that carry an icon of their own
// (shortcuts, links, programs, pictures) are asked for as their rows come
// into view, a short while after scrolling stops, and kept by folder, name
// and modification time so that a changed file is asked again. Calls are cut
// to the program's caps; an answer that fails or is "" leaves the row with
// the icon it already draws. Plain TypeScript; the timer is injected.

import type { DirItem } from '../bridge/api';
import { rec, str } from '../lib/read';
import { extensionOf } from './listing';

/** The most extensions one ext_icons call answers. */
export const EXT_CAP = 300;
/** The most names one lnk_icons call answers. */
export const ITEM_CAP = 500;
/** How long the rows in view must stay put before their own icons are asked for. */
export const SETTLE_MS = 150;

/** The type key of a row: "/" for a folder, the lower-case extension, "" for none. */
export function typeKey(item: Pick<DirItem, 'name' | 'dir'>): string {
  return item.dir ? '/' : extensionOf(item.name);
}

/** Names whose target the program reads along with the icon. */
export function isShortcutName(name: string): boolean {
  const ext = extensionOf(name);
  return ext === 'lnk' || ext === 'url';
}

// Shortcuts and desktop entries, programs and icon files, pictures: the type's
// icon says too little about them, so each gets its own.
const OWN_ICON = new Set([
  'lnk',
  'url',
  'desktop',
  'exe',
  'ico',
  'appimage',
  'msi',
  'scr',
  'cpl',
  'png',
  'jpg',
  'jpeg',
  'jfif',
  'gif',
  'bmp',
  'webp',
  'svg',
  'avif',
  'tif',
  'tiff',
  'heic',
]);

export function needsOwnIcon(item: Pick<DirItem, 'name' | 'dir' | 'link'>): boolean {
  if (item.link) return true;
  return !item.dir && OWN_ICON.has(extensionOf(item.name));
}

export function chunks<T>(list: readonly T[], cap: number): T[][] {
  const out: T[][] = [];
  for (let i = 0; i < list.length; i += cap) out.push(list.slice(i, i + cap));
  return out;
}

/** What lnk_icons tells of one item: its icon, and for a shortcut where it leads. */
export interface ItemIcon {
  img: string;
  target: string;
  targetIsDir: boolean;
}

export interface IconCalls {
  extIcons(exts: string[], size: number): Promise<unknown>;
  lnkIcons(folder: string, names: string[], size: number): Promise<unknown>;
}

export interface Timer {
  set(fn: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const realTimer: Timer = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
};

/** 64-pixel icons on screens scaled by half again or more, where 32 would blur. */
export function iconSize(devicePixelRatio: number): 32 | 64 {
  return devicePixelRatio >= 1.5 ? 64 : 32;
}

const itemKey = (folder: string, name: string, mtime: number | null) => `${folder}\u0000${name}\u0000${mtime ?? ''}`;
const isImage = (v: unknown): v is string => typeof v === 'string' && v.startsWith('data:image/');

export class FileIcons {
  private types = new Map<string, string>();
  private typesAsked = new Set<string>();
  private items = new Map<string, ItemIcon>();
  private itemsAsked = new Set<string>();
  private listeners = new Set<() => void>();
  private pending: unknown = null;
  /** Changes whenever an answer brings something to draw. */
  version = 0;

  constructor(
    private calls: IconCalls,
    readonly size: 32 | 64,
    private timer: Timer = realTimer,
  ) {}

  /** The type icon's data URL, or "" while none is known. */
  typeIcon(key: string): string {
    return this.types.get(key) ?? '';
  }

  itemIcon(folder: string, item: Pick<DirItem, 'name' | 'mtime'>): ItemIcon | undefined {
    return this.items.get(itemKey(folder, item.name, item.mtime));
  }

  /** The icon to draw for a row: its own, else its type's, else "" (the page's drawn icon stays). */
  iconFor(folder: string, item: Pick<DirItem, 'name' | 'dir' | 'mtime' | 'link'>): string {
    const own = needsOwnIcon(item) ? this.itemIcon(folder, item)?.img : '';
    return own || this.typeIcon(typeKey(item));
  }

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  }

  private changed() {
    this.version++;
    for (const fn of this.listeners) fn();
  }

  /** Asks for the type icons of these rows not asked before, in calls of at most EXT_CAP. */
  async loadTypes(items: Iterable<Pick<DirItem, 'name' | 'dir'>>): Promise<void> {
    const want: string[] = [];
    for (const it of items) {
      const k = typeKey(it);
      if (this.typesAsked.has(k)) continue;
      this.typesAsked.add(k);
      want.push(k);
    }
    await Promise.all(
      chunks(want, EXT_CAP).map(async (batch) => {
        let answer: Record<string, unknown> = {};
        try {
          answer = rec(await this.calls.extIcons(batch, this.size));
        } catch {
          // Asked once for the page's life: a program without icons keeps the drawn ones.
        }
        let any = false;
        for (const k of batch) {
          const v = answer[k];
          this.types.set(k, isImage(v) ? v : '');
          any ||= isImage(v);
        }
        if (any) this.changed();
      }),
    );
  }

  /** Asks for the own icons of these rows not known or asked for yet, in calls of at most ITEM_CAP. */
  async loadItems(folder: string, rows: readonly DirItem[]): Promise<void> {
    const want: DirItem[] = [];
    const seen = new Set<string>();
    for (const it of rows) {
      if (!needsOwnIcon(it)) continue;
      const key = itemKey(folder, it.name, it.mtime);
      if (this.itemsAsked.has(key) || seen.has(key)) continue;
      seen.add(key);
      want.push(it);
    }
    for (const it of want) this.itemsAsked.add(itemKey(folder, it.name, it.mtime));
    await Promise.all(
      chunks(want, ITEM_CAP).map(async (batch) => {
        let answer: Record<string, unknown> = {};
        try {
          answer = rec(
            await this.calls.lnkIcons(
              folder,
              batch.map((it) => it.name),
              this.size,
            ),
          );
        } catch {
          // Left as asked: scrolling past the rows again must not call again and again.
        }
        for (const it of batch) {
          const r = rec(answer[it.name]);
          const target = str(r.t);
          this.items.set(itemKey(folder, it.name, it.mtime), {
            img: isImage(r.img) ? r.img : '',
            target,
            targetIsDir: target !== '' && r.d === true,
          });
        }
        this.changed();
      }),
    );
  }

  /**
   * The rows now in view: their own icons are asked for once no other request
   * came for SETTLE_MS, so scrolling through a long folder asks only where it stops.
   */
  request(folder: string, rows: readonly DirItem[]): void {
    if (this.pending !== null) this.timer.clear(this.pending);
    if (!rows.some(needsOwnIcon)) {
      this.pending = null;
      return;
    }
    this.pending = this.timer.set(() => {
      this.pending = null;
      void this.loadItems(folder, rows);
    }, SETTLE_MS);
  }
}
