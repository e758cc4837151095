import type { JSX } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { IconCheck, IconChevronRight } from './icons';

export interface MenuItem {
  label?: string;
  icon?: JSX.Element;
  shortcut?: string;
  disabled?: boolean;
  checked?: boolean;
  danger?: boolean;
  separator?: boolean;
  action?: () => void;
  /** Entries of a submenu that opens beside this one. */
  submenu?: MenuItem[];
  /**
   * A submenu whose entries must be asked for: asked the first time it
   * opens, showing 読み込み中… meanwhile, and kept while the menu is open.
   */
  loadSubmenu?: () => Promise<MenuItem[]>;
  /** A tooltip, for a name cut short or a mark that needs saying. */
  title?: string;
  /** A message rather than an entry: never chosen, its text wraps. */
  note?: boolean;
}

const LOADING: MenuItem[] = [{ label: '読み込み中…', disabled: true, note: true }];

const hasSubmenu = (item: MenuItem) => !!(item.submenu || item.loadSubmenu);

export interface MenuRequest {
  x: number;
  y: number;
  items: MenuItem[];
  /** Where keyboard focus goes back to when the menu closes without a choice. */
  returnFocus?: HTMLElement | null;
}

/** Opens a menu below an element, as a drop-down button does. */
export function menuBelow(el: HTMLElement, items: MenuItem[], alignRight = false): MenuRequest {
  const r = el.getBoundingClientRect();
  return { x: alignRight ? r.right : r.left, y: r.bottom + 2, items, returnFocus: el };
}

const ENABLED = '[role="menuitem"]:not([aria-disabled="true"])';

const SUBMENU_CLOSE_MS = 350;

interface LevelProps {
  items: MenuItem[];
  x: number;
  y: number;
  /** For a submenu: the left edge of its parent, where it goes when there is no room on the right. */
  flipX?: number;
  focusFirst: boolean;
  onChoose: (item: MenuItem) => void;
  onCancel: () => void;
  /** A submenu hands the keyboard back to its parent. */
  onBack?: () => void;
}

function Level(p: LevelProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ x: p.x, y: p.y, ready: false });
  const [sub, setSub] = useState<{ at: number; x: number; y: number; flipX: number; focus: boolean } | null>(null);
  // Submenus that were asked for, by position; a failed ask shows as a note.
  const [loaded, setLoaded] = useState<ReadonlyMap<number, MenuItem[]>>(new Map());
  const asked = useRef(new Set<number>());
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    const vw = window.innerWidth;
    const vh = window.innerHeight;
    let x = p.x;
    let y = p.y;
    if (x + w > vw - 4) x = p.flipX !== undefined ? Math.max(4, p.flipX - w) : Math.max(4, vw - w - 4);
    if (y + h > vh - 4) y = Math.max(4, p.flipX !== undefined ? vh - h - 4 : p.y - h);
    setPos({ x, y, ready: true });
  }, [p.items, p.x, p.y]);
  // Only once placed: a menu still hidden cannot take the keyboard. The
  // menu itself takes it, as the desktop's menus do, so that nothing looks
  // picked before an arrow key picks the first or last entry; a submenu
  // opened from the keyboard gives it to its first entry, or, when its
  // entries are still being asked for, once they come.
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || !pos.ready || !p.focusFirst) return;
    if (p.onBack) el.querySelector<HTMLElement>(ENABLED)?.focus();
    else el.focus();
  }, [pos.ready, p.items]);

  // The pointer often crosses a neighbouring entry on its way into a
  // submenu; closing it only after a pause lets that path through.
  const closeTimer = useRef<number | undefined>(undefined);
  const keepSub = () => window.clearTimeout(closeTimer.current);
  const closeSubSoon = () => {
    keepSub();
    closeTimer.current = window.setTimeout(() => setSub(null), SUBMENU_CLOSE_MS);
  };
  useEffect(() => keepSub, []);

  const openSub = (i: number, el: HTMLElement, focus: boolean) => {
    keepSub();
    const load = p.items[i]?.loadSubmenu;
    if (load && !asked.current.has(i)) {
      asked.current.add(i);
      const settle = (items: MenuItem[]) => {
        if (alive.current) setLoaded((m) => new Map(m).set(i, items));
      };
      load().then(settle, (e: unknown) =>
        settle([{ label: e instanceof Error ? e.message : String(e), disabled: true, note: true }]),
      );
    }
    const r = el.getBoundingClientRect();
    setSub({ at: i, x: r.right + 2, y: r.top - 5, flipX: r.left - 2, focus });
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const el = ref.current;
    if (!el) return;
    const entries = Array.from(el.querySelectorAll<HTMLElement>(`:scope > ${ENABLED}`));
    const active = document.activeElement as HTMLElement;
    const at = entries.indexOf(active);
    const move = (i: number) => entries[(i + entries.length) % entries.length]?.focus();
    const item = at >= 0 ? p.items[Number(active.dataset.index)] : undefined;
    switch (e.key) {
      case 'ArrowDown':
        move(at + 1);
        break;
      case 'ArrowUp':
        move(at < 0 ? entries.length - 1 : at - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(entries.length - 1);
        break;
      case 'ArrowRight':
        if (item && hasSubmenu(item)) openSub(Number(active.dataset.index), active, true);
        break;
      case 'ArrowLeft':
        if (!p.onBack) return;
        p.onBack();
        break;
      case 'Escape':
        if (p.onBack) p.onBack();
        else p.onCancel();
        break;
      case 'Tab':
        p.onCancel();
        break;
      case 'Enter':
      case ' ':
        if (!item) return;
        if (hasSubmenu(item)) openSub(Number(active.dataset.index), active, true);
        else p.onChoose(item);
        break;
      default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  };

  const backToParent = () => {
    const at = sub?.at;
    setSub(null);
    if (at !== undefined) ref.current?.querySelector<HTMLElement>(`:scope > [data-index="${at}"]`)?.focus();
  };

  const subOf = (at: number) => {
    const it = p.items[at];
    return it?.submenu ?? (it?.loadSubmenu ? (loaded.get(at) ?? LOADING) : undefined);
  };
  const subItems = sub ? subOf(sub.at) : undefined;
  return (
    <div
      ref={ref}
      class={`menu${p.onBack ? ' submenu' : ''}`}
      role="menu"
      tabIndex={-1}
      style={{ left: `${pos.x}px`, top: `${pos.y}px`, visibility: pos.ready ? 'visible' : 'hidden' }}
      onKeyDown={onKeyDown}
      onContextMenu={(e) => e.preventDefault()}
    >
      {p.items.map((item, i) =>
        item.separator ? (
          <div key={i} class="menu-sep" role="separator" />
        ) : (
          <div
            key={i}
            data-index={i}
            class={`menu-item${item.danger ? ' danger' : ''}${item.note ? ' note' : ''}${sub?.at === i ? ' open' : ''}`}
            role="menuitem"
            tabIndex={-1}
            title={item.title}
            aria-disabled={item.disabled || item.note ? 'true' : undefined}
            aria-haspopup={hasSubmenu(item) ? 'menu' : undefined}
            aria-expanded={hasSubmenu(item) ? sub?.at === i : undefined}
            onMouseEnter={(e) => {
              if (hasSubmenu(item) && !item.disabled) openSub(i, e.currentTarget as HTMLElement, false);
              else if (sub) closeSubSoon();
            }}
            onClick={(e) => {
              if (item.disabled || item.note) return;
              if (hasSubmenu(item)) openSub(i, e.currentTarget as HTMLElement, true);
              else p.onChoose(item);
            }}
          >
            <span class="menu-icon">{item.checked ? <IconCheck /> : item.icon}</span>
            <span class="menu-label">{item.label}</span>
            <span class="menu-shortcut">
              {hasSubmenu(item) ? <IconChevronRight size={12} /> : (item.shortcut ?? '')}
            </span>
          </div>
        ),
      )}
      {sub && subItems && (
        <div class="submenu-host" onMouseEnter={keepSub}>
          <Level
            key={sub.at}
            items={subItems}
            x={sub.x}
            y={sub.y}
            flipX={sub.flipX}
            focusFirst={sub.focus}
            onChoose={p.onChoose}
            onCancel={p.onCancel}
            onBack={backToParent}
          />
        </div>
      )}
    </div>
  );
}

export function Menu({ request, onClose }: { request: MenuRequest; onClose: (restoreFocus: boolean) => void }) {
  const ref = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (ref.current && !ref.current.contains(e.target as Node)) onClose(false);
    };
    const onBlur = () => onClose(false);
    document.addEventListener('mousedown', onDown, true);
    window.addEventListener('blur', onBlur);
    window.addEventListener('resize', onBlur);
    return () => {
      document.removeEventListener('mousedown', onDown, true);
      window.removeEventListener('blur', onBlur);
      window.removeEventListener('resize', onBlur);
    };
  }, [onClose]);

  // The button or row the menu opened from keeps the pointer, and its
  // tooltip would appear on top of the menu a moment later.
  useEffect(() => {
    const held = Array.from(document.querySelectorAll<HTMLElement>('[title]:hover')).map(
      (el) => [el, el.getAttribute('title') ?? ''] as const,
    );
    for (const [el] of held) el.removeAttribute('title');
    return () => {
      for (const [el, title] of held) if (el.isConnected && !el.hasAttribute('title')) el.setAttribute('title', title);
    };
  }, []);

  const choose = (item: MenuItem) => {
    if (item.disabled || item.note || item.separator || hasSubmenu(item)) return;
    onClose(true);
    item.action?.();
  };

  return (
    <div ref={ref} class="menu-root">
      <Level
        items={request.items}
        x={request.x}
        y={request.y}
        focusFirst
        onChoose={choose}
        onCancel={() => onClose(true)}
      />
    </div>
  );
}
