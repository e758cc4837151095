import { useEffect, useRef } from 'preact/hooks';
import { folderName } from '../lib/paths';
import { currentPath, type TabsState } from '../state/tabs';
import { IconClose, IconFolder, IconPlus } from './icons';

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

  // Keep the chosen tab in view when many are open.
  useEffect(() => {
    listRef.current?.querySelector('.tab.active')?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }, [state.active, state.tabs.length]);

  return (
    <div class="tabstrip">
      <div class="tabs" role="tablist" aria-label="タブ" ref={listRef}>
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
                if (e.button === 0) onSelect(tab.id);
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
        <button class="tab-new" title="新しいタブ (Ctrl+T)" aria-label="新しいタブ" onClick={onNew}>
          <IconPlus size={14} />
        </button>
      </div>
    </div>
  );
}
