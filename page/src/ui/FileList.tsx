import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import {
  formatDate,
  formatSize,
  sortItems,
  typeName,
  type Listing,
  type SortKey,
  type SortOrder,
} from '../state/listing';
import { IconChevronDown, IconCloud, IconFile, IconFolder, IconPin, IconRefresh } from './icons';

export interface ListSelection {
  count: number;
  bytes: number;
  files: number;
}

export interface FileListProps {
  /** Changes when another folder is shown; selection and scrolling start over then. */
  folderKey: string;
  listing: Listing | null;
  /** A name to select once the list is there: the folder we just came up from. */
  reveal: string | null;
  sort: SortOrder;
  listRef: { current: HTMLDivElement | null };
  onSort: (key: SortKey) => void;
  onOpen: (item: DirItem, newTab: boolean) => void;
  onRetry: () => void;
  onMenu: (x: number, y: number, target: DirItem | null, selected: DirItem[]) => void;
  onSelection: (sel: ListSelection) => void;
}

const COLUMNS: { key: SortKey; label: string; cls: string }[] = [
  { key: 'name', label: '名前', cls: 'col-name' },
  { key: 'mtime', label: '更新日時', cls: 'col-date' },
  { key: 'type', label: '種類', cls: 'col-type' },
  { key: 'size', label: 'サイズ', cls: 'col-size' },
];

function EmptyState(props: { listing: Listing | null; onRetry: () => void }) {
  const l = props.listing;
  if (!l) {
    return (
      <div class="empty">
        <div class="empty-title">フォルダーが開かれていません</div>
        <div class="empty-text">左のお気に入りやドライブ、またはアドレス バーからフォルダーを開いてください。</div>
      </div>
    );
  }
  switch (l.kind) {
    case 'loading':
      return (
        <div class="empty loading" aria-live="polite">
          <span class="spinner" aria-hidden="true" />
          <div class="empty-text">読み込んでいます…</div>
        </div>
      );
    case 'unavailable':
      return (
        <div class="empty">
          <IconFolder size={48} class="empty-art" />
          <div class="empty-title">フォルダーの内容はここに表示されます</div>
          <div class="empty-text">
            一覧の表示はこの版ではまだ準備中です。
            <br />
            タブ、お気に入り、最近使ったフォルダはそのまま使えます。
          </div>
        </div>
      );
    case 'no-answer':
    case 'error':
      return (
        <div class="empty" role="status">
          <IconFolder size={48} class="empty-art dim" />
          <div class="empty-title">{l.kind === 'no-answer' ? 'フォルダーが応答しません' : 'フォルダーを開けませんでした'}</div>
          <div class="empty-text pre">{l.message}</div>
          <button class="btn" onClick={props.onRetry}>
            <IconRefresh size={14} />
            再試行
          </button>
        </div>
      );
    default:
      return (
        <div class="empty">
          <div class="empty-text">このフォルダーは空です。</div>
        </div>
      );
  }
}

export function FileList(p: FileListProps) {
  const listing = p.listing;
  const items = useMemo(
    () => (listing?.kind === 'ok' ? sortItems(listing.items, p.sort) : []),
    [listing, p.sort],
  );
  const [selected, setSelected] = useState<Set<string>>(() => new Set());
  const [focus, setFocus] = useState<number>(-1);
  const [anchor, setAnchor] = useState<number>(-1);
  const bodyRef = useRef<HTMLDivElement>(null);
  const typed = useRef({ text: '', at: 0 });

  // The list element stays the same across folders so that keyboard focus stays in it.
  useLayoutEffect(() => {
    setSelected(new Set());
    setFocus(-1);
    setAnchor(-1);
    if (bodyRef.current) bodyRef.current.scrollTop = 0;
  }, [p.folderKey]);

  const revealed = useRef('');
  useEffect(() => {
    if (!p.reveal || revealed.current === p.folderKey) return;
    const at = items.findIndex((it) => it.name === p.reveal);
    if (at < 0) return;
    revealed.current = p.folderKey;
    setSelected(new Set([items[at].name]));
    setFocus(at);
    setAnchor(at);
  }, [items, p.reveal, p.folderKey]);

  // A refresh keeps the selection of names that are still there.
  useEffect(() => {
    setSelected((prev) => {
      const names = new Set(items.map((i) => i.name));
      const next = new Set([...prev].filter((n) => names.has(n)));
      return next.size === prev.size ? prev : next;
    });
    setFocus((f) => Math.min(f, items.length - 1));
  }, [items]);

  useEffect(() => {
    let bytes = 0;
    let files = 0;
    for (const it of items) {
      if (selected.has(it.name) && !it.dir) {
        bytes += it.size;
        files++;
      }
    }
    p.onSelection({ count: selected.size, bytes, files });
  }, [selected, items]);

  useEffect(() => {
    if (focus < 0) return;
    bodyRef.current?.querySelector(`[data-row="${focus}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [focus]);

  const selectOnly = (i: number) => {
    setSelected(new Set(i >= 0 && items[i] ? [items[i].name] : []));
    setFocus(i);
    setAnchor(i);
  };

  const selectRange = (from: number, to: number, keep: Set<string> = new Set()) => {
    const [a, b] = from <= to ? [from, to] : [to, from];
    const next = new Set(keep);
    for (let k = Math.max(0, a); k <= b && k < items.length; k++) next.add(items[k].name);
    setSelected(next);
    setFocus(to);
  };

  const onRowMouseDown = (e: MouseEvent, i: number) => {
    if (e.button === 1) {
      e.preventDefault();
      return;
    }
    if (e.button === 2) {
      if (!selected.has(items[i].name)) selectOnly(i);
      return;
    }
    if (e.shiftKey) selectRange(anchor < 0 ? i : anchor, i, e.ctrlKey ? selected : undefined);
    else if (e.ctrlKey) {
      const next = new Set(selected);
      if (next.has(items[i].name)) next.delete(items[i].name);
      else next.add(items[i].name);
      setSelected(next);
      setFocus(i);
      setAnchor(i);
    } else selectOnly(i);
  };

  const selectedItems = () => items.filter((it) => selected.has(it.name));

  const onKeyDown = (e: KeyboardEvent) => {
    if (items.length === 0) return;
    const page = Math.max(1, Math.floor((bodyRef.current?.clientHeight ?? 240) / 24) - 1);
    let next = -2;
    switch (e.key) {
      case 'ArrowDown':
        next = Math.min(items.length - 1, focus + 1);
        break;
      case 'ArrowUp':
        next = Math.max(0, focus < 0 ? 0 : focus - 1);
        break;
      case 'PageDown':
        next = Math.min(items.length - 1, Math.max(0, focus) + page);
        break;
      case 'PageUp':
        next = Math.max(0, focus - page);
        break;
      case 'Home':
        next = 0;
        break;
      case 'End':
        next = items.length - 1;
        break;
      case 'Enter':
        if (focus >= 0 && items[focus]) {
          e.preventDefault();
          p.onOpen(items[focus], e.ctrlKey);
        }
        return;
      case ' ':
        if (focus >= 0 && e.ctrlKey) {
          const s = new Set(selected);
          if (s.has(items[focus].name)) s.delete(items[focus].name);
          else s.add(items[focus].name);
          setSelected(s);
          e.preventDefault();
        }
        return;
      case 'a':
      case 'A':
        if (e.ctrlKey && !e.altKey) {
          setSelected(new Set(items.map((i) => i.name)));
          e.preventDefault();
        }
        return;
      case 'ContextMenu':
      case 'F10': {
        if (e.key === 'F10' && !e.shiftKey) return;
        e.preventDefault();
        const row = bodyRef.current?.querySelector(`[data-row="${focus}"]`)?.getBoundingClientRect();
        const box = bodyRef.current?.getBoundingClientRect();
        p.onMenu(
          ((row ?? box)?.left ?? 0) + 40,
          row ? row.bottom : (box?.top ?? 0) + 8,
          focus >= 0 ? items[focus] : null,
          selectedItems(),
        );
        return;
      }
      default:
        // Typing the first letters of a name jumps to it, as in Explorer.
        if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
          const now = Date.now();
          const t = typed.current;
          t.text = now - t.at > 1000 ? e.key : t.text + e.key;
          t.at = now;
          const lower = t.text.toLowerCase();
          const hit = items.findIndex((it) => it.name.toLowerCase().startsWith(lower));
          if (hit >= 0) selectOnly(hit);
          e.preventDefault();
        }
        return;
    }
    e.preventDefault();
    if (e.shiftKey) selectRange(anchor < 0 ? Math.max(0, focus) : anchor, next);
    else if (e.ctrlKey) setFocus(next);
    else selectOnly(next);
  };

  const showRows = listing?.kind === 'ok' && items.length > 0;
  return (
    <div class="filelist">
      <div class="list-header" role="row">
        {COLUMNS.map((c) => (
          <button
            key={c.key}
            class={`list-col ${c.cls}${p.sort.key === c.key ? ' sorted' : ''}`}
            role="columnheader"
            tabIndex={-1}
            aria-sort={p.sort.key === c.key ? (p.sort.desc ? 'descending' : 'ascending') : undefined}
            onClick={() => p.onSort(c.key)}
          >
            <span>{c.label}</span>
            {p.sort.key === c.key && <IconChevronDown size={10} class={`sort-mark${p.sort.desc ? '' : ' up'}`} />}
          </button>
        ))}
      </div>
      <div
        class="list-body"
        ref={(el) => {
          bodyRef.current = el;
          p.listRef.current = el;
        }}
        tabIndex={0}
        role="listbox"
        aria-label="フォルダーの内容"
        aria-multiselectable="true"
        aria-activedescendant={showRows && focus >= 0 ? `row-${focus}` : undefined}
        onKeyDown={onKeyDown}
        onFocus={() => {
          if (showRows && focus < 0) setFocus(0);
        }}
        onMouseDown={(e) => {
          if (e.target === e.currentTarget && e.button === 0 && !e.ctrlKey && !e.shiftKey) selectOnly(-1);
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          if (e.target === e.currentTarget) selectOnly(-1);
          const row = (e.target as HTMLElement).closest<HTMLElement>('[data-row]');
          const item = row ? items[Number(row.dataset.row)] : null;
          p.onMenu(e.clientX, e.clientY, item ?? null, item ? selectedItems() : []);
        }}
      >
        {showRows ? (
          items.map((it, i) => {
            const isSel = selected.has(it.name);
            return (
              <div
                key={it.name}
                id={`row-${i}`}
                data-row={i}
                class={`row${isSel ? ' selected' : ''}${i === focus ? ' focused' : ''}${it.hidden ? ' hidden-item' : ''}`}
                role="option"
                aria-selected={isSel}
                onMouseDown={(e) => onRowMouseDown(e, i)}
                onDblClick={() => p.onOpen(it, false)}
                onAuxClick={(e) => {
                  if (e.button === 1 && it.dir) p.onOpen(it, true);
                }}
                title={it.name}
              >
                <span class="cell col-name">
                  {it.dir ? <IconFolder /> : <IconFile name={it.name} />}
                  <span class="name-text">{it.name}</span>
                  {it.pinned ? <IconPin class="state" /> : it.cloud ? <IconCloud class="state" /> : null}
                </span>
                <span class="cell col-date">{formatDate(it.mtime)}</span>
                <span class="cell col-type">{typeName(it)}</span>
                <span class="cell col-size">{it.dir ? '' : formatSize(it.size)}</span>
              </div>
            );
          })
        ) : (
          <EmptyState listing={listing} onRetry={p.onRetry} />
        )}
      </div>
    </div>
  );
}
