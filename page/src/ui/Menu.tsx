import type { JSX } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { IconCheck } from './icons';

export interface MenuItem {
  label?: string;
  icon?: JSX.Element;
  shortcut?: string;
  disabled?: boolean;
  checked?: boolean;
  danger?: boolean;
  separator?: boolean;
  action?: () => void;
}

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

export function Menu({ request, onClose }: { request: MenuRequest; onClose: (restoreFocus: boolean) => void }) {
  const ref = useRef<HTMLDivElement>(null);
  const [pos, setPos] = useState({ x: request.x, y: request.y, ready: false });

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const w = el.offsetWidth;
    const h = el.offsetHeight;
    const vw = window.innerWidth;
    const vh = window.innerHeight;
    let x = request.x;
    let y = request.y;
    if (x + w > vw - 4) x = Math.max(4, vw - w - 4);
    if (y + h > vh - 4) y = Math.max(4, request.y - h);
    setPos({ x, y, ready: true });
    const first = el.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])');
    first?.focus();
  }, [request]);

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

  const choose = (item: MenuItem) => {
    if (item.disabled || item.separator) return;
    onClose(true);
    item.action?.();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const el = ref.current;
    if (!el) return;
    const entries = Array.from(el.querySelectorAll<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])'));
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const move = (i: number) => entries[(i + entries.length) % entries.length]?.focus();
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
      case 'Escape':
      case 'Tab':
        onClose(true);
        break;
      default:
        return;
    }
    e.preventDefault();
    e.stopPropagation();
  };

  return (
    <div
      ref={ref}
      class="menu"
      role="menu"
      style={{ left: `${pos.x}px`, top: `${pos.y}px`, visibility: pos.ready ? 'visible' : 'hidden' }}
      onKeyDown={onKeyDown}
      onContextMenu={(e) => e.preventDefault()}
    >
      {request.items.map((item, i) =>
        item.separator ? (
          <div key={i} class="menu-sep" role="separator" />
        ) : (
          <div
            key={i}
            class={`menu-item${item.danger ? ' danger' : ''}`}
            role="menuitem"
            tabIndex={-1}
            aria-disabled={item.disabled ? 'true' : undefined}
            onClick={() => choose(item)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' || e.key === ' ') {
                e.preventDefault();
                e.stopPropagation();
                choose(item);
              }
            }}
          >
            <span class="menu-icon">{item.checked ? <IconCheck /> : item.icon}</span>
            <span class="menu-label">{item.label}</span>
            <span class="menu-shortcut">{item.shortcut ?? ''}</span>
          </div>
        ),
      )}
    </div>
  );
}
