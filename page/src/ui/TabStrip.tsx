// The tab strip: one tab per folder, never narrower than a readable title.
// When they no longer fit, the strip scrolls (the wheel, or the arrows at its
// ends) and ＋ stays at its right; the active tab is brought into view.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { folderName } from '../lib/paths';
import { currentPath, type TabsState } from '../state/tabs';
import { IconBack, IconClose, IconFolder, IconForward, IconPlus } from './icons';

export interface TabStripProps {
  state: TabsState;
  loading: (id: number) => boolean;
  onSelect: (id: number) => void;
  onClose: (id: number) => void;
  onNew: () => void;
  onMenu: (id: number, x: number, y: number) => void;
}

export function TabStrip({ state, loading, onSelect, onClose, onNew, onMenu }: TabStripProps) {
  const listRef = useRef<HTMLDivElement>(null);
  // Whether the strip can scroll further left and right; the arrows show only while it overflows.
  const [ends, setEnds] = useState({ over: false, left: false, right: false });

  const measure = () => {
    const el = listRef.current;
    if (!el) return;
    const max = el.scrollWidth - el.clientWidth;
    const next = { over: max > 1, left: el.scrollLeft > 1, right: el.scrollLeft < max - 1 };
    setEnds((o) => (o.over === next.over && o.left === next.left && o.right === next.right ? o : next));
  };

  useLayoutEffect(() => {
    const el = listRef.current;
    if (!el) return;
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    // A vertical wheel scrolls the strip sideways, as a tab strip's only direction.
    const onWheel = (e: WheelEvent) => {
      const d = Math.abs(e.deltaX) > Math.abs(e.deltaY) ? e.deltaX : e.deltaY;
      if (d === 0 || el.scrollWidth <= el.clientWidth) return;
      e.preventDefault();
      el.scrollLeft += e.deltaMode === 1 ? d * 40 : d;
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      ro.disconnect();
      el.removeEventListener('wheel', onWheel);
    };
  }, []);

  // Keep the chosen tab in view when many are open.
  useEffect(() => {
    listRef.current?.querySelector('.tab.active')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    measure();
  }, [state.active, state.tabs.length]);

  const step = (dir: number) => {
    const el = listRef.current;
    if (el) el.scrollBy({ left: dir * Math.max(120, el.clientWidth * 0.6), behavior: 'smooth' });
  };

  return (
    <div class={`tabstrip${ends.over ? ' overflowing' : ''}`}>
      {ends.over && <ScrollButton side="left" enabled={ends.left} onClick={() => step(-1)} />}
      <div class="tabs" role="tablist" aria-label="タブ" ref={listRef} onScroll={measure}>
        {state.tabs.map((tab) => {
          const path = currentPath(tab);
          const title = path ? folderName(path) : '新しいタブ';
          const active = tab.id === state.active;
          return (
            <div
              key={tab.id}
              class={`tab${active ? ' active' : ''}`}
              role="tab"
              aria-selected={active}
              tabIndex={active ? 0 : -1}
              title={path}
              onMouseDown={(e) => {
                // The list keeps the keyboard focus; the tab itself does not take it.
                if (e.button === 0) {
                  e.preventDefault();
                  onSelect(tab.id);
                }
                if (e.button === 1) e.preventDefault();
              }}
              onMouseUp={(e) => {
                // Middle click closes a tab, as in every browser and in Explorer.
                if (e.button === 1) onClose(tab.id);
              }}
              onContextMenu={(e) => {
                e.preventDefault();
                onMenu(tab.id, e.clientX, e.clientY);
              }}
              onKeyDown={(e) => {
                if (e.key === 'Delete') onClose(tab.id);
              }}
            >
              {loading(tab.id) ? <span class="spinner small" aria-hidden="true" /> : <IconFolder />}
              <span class="tab-title">{title}</span>
              <button
                class="tab-close"
                title="タブを閉じる (Ctrl+W)"
                aria-label="タブを閉じる"
                tabIndex={-1}
                onMouseDown={(e) => e.stopPropagation()}
                onClick={(e) => {
                  e.stopPropagation();
                  onClose(tab.id);
                }}
              >
                <IconClose size={12} />
              </button>
            </div>
          );
        })}
      </div>
      {ends.over && <ScrollButton side="right" enabled={ends.right} onClick={() => step(1)} />}
      <button class="tab-new" title="新しいタブ (Ctrl+T)" aria-label="新しいタブ" onClick={onNew}>
        <IconPlus size={14} />
      </button>
    </div>
  );
}

/** One of the strip's scroll arrows; it never takes the keyboard from the list. */
function ScrollButton(p: { side: 'left' | 'right'; enabled: boolean; onClick: () => void }) {
  const word = p.side === 'left' ? '左' : '右';
  return (
    <button
      class={`tab-scroll ${p.side}`}
      title={`${word}へスクロール`}
      aria-label={`タブを${word}へスクロール`}
      tabIndex={-1}
      disabled={!p.enabled}
      onMouseDown={(e) => e.preventDefault()}
      onClick={p.onClick}
    >
      {p.side === 'left' ? <IconBack size={12} /> : <IconForward size={12} />}
    </button>
  );
}
