import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import { shownName, type ShownName } from '../lib/osName';
import { stemRange } from '../state/fileops';
import {
  formatDate,
  formatSize,
  NameRanks,
  sortItems,
  typeName,
  type Listing,
  type SortKey,
  type SortOrder,
} from '../state/listing';
import {
  isMoveKey,
  moveBy,
  NO_SELECTION,
  pressRow,
  reconcile,
  rightClickRow,
  selectAll,
  selectOnly,
  toggleFocused,
  typeAhead,
  type Selection,
} from '../state/selection';
import { rowsPerPage, rowWindow, scrollToShow } from '../state/virtual';
import { IconChevronDown, IconCloud, IconFile, IconFolder, IconPin, IconRefresh } from './icons';

export interface ListSelection {
  count: number;
  bytes: number;
  files: number;
  /** The selected entries in screen order. */
  items: DirItem[];
  /** The entry with the keyboard focus. */
  focused: DirItem | null;
}

export interface RevealRequest {
  names: string[];
  /** Each request is carried out once, when its names are in the list. */
  seq: number;
}

export interface FileListProps {
  /** Changes when another folder is shown; selection and scrolling start over then. */
  folderKey: string;
  listing: Listing | null;
  /** Names to select once they are in the list: the folder we came up from, a new folder, pasted items. */
  reveal: RevealRequest | null;
  sort: SortOrder;
  listRef: { current: HTMLDivElement | null };
  /** Names of a cut waiting to be pasted, drawn dimmed. */
  cut: Set<string>;
  /** Folder sizes worked out on request, by name. */
  dirSizes: Map<string, string>;
  /** The entry being renamed in place, or null. */
  renaming: string | null;
  /** No name tooltips: a menu is open over the list and they would cover it. */
  quiet?: boolean;
  onRenameEnd: (newName: string | null) => void;
  onSort: (key: SortKey) => void;
  onOpen: (item: DirItem, newTab: boolean) => void;
  onRetry: () => void;
  onMenu: (x: number, y: number, target: DirItem | null, selected: DirItem[]) => void;
  onSelection: (sel: ListSelection) => void;
  /** The button went down on a row and moved: these rows are to be dragged out of the window. */
  onDragOut: (names: string[]) => void;
}

/** How far the pointer moves with the button held before a press becomes a drag, as the desktop's own threshold. */
const DRAG_START_PX = 5;

// Must match --row-h in the style sheet: the list positions rows by it.
export const ROW_H = 24;
const TOP_PAD = 2;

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
          <div class="empty-title">
            {l.kind === 'error'
              ? 'フォルダーを開けませんでした'
: l.still
                ? 'フォルダーの読み込みを待っています'
                : 'フォルダーが応答しません'}
          </div>
          <div class="empty-text pre">{l.message}</div>
          {l.kind === 'no-answer' && l.still && <div class="empty-text small">前の読み込みが返ってくるまで、しばらくしてから再試行してください。</div>}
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

// A name that is not UTF-8 starts as it is drawn, so keeping its reading
// renames it to that reading in UTF-8. Without a clean reading the field
// holds replacement marks, and leaving them untouched changes nothing.
function RenameField(props: { item: DirItem; shown: ShownName; onEnd: (v: string | null) => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const start = props.shown.text;
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.focus();
    const [a, b] = stemRange(start, props.item.dir);
    el.setSelectionRange(a, b);
  }, []);
  const end = (v: string | null) => {
    if (done.current) return;
    done.current = true;
    props.onEnd(props.shown.foreign && !props.shown.readable && v === start ? null : v);
  };
  return (
    <input
      ref={ref}
      class="rename-input"
      type="text"
      defaultValue={start}
      spellcheck={false}
      aria-label="新しい名前"
      onMouseDown={(e) => e.stopPropagation()}
      onDblClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        // Enter and Escape also end a kana-kanji conversion; those are the input method's.
        if (e.isComposing || e.keyCode === 229) return;
        if (e.key === 'Enter') {
          e.preventDefault();
          end((e.currentTarget as HTMLInputElement).value);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          end(null);
        }
      }}
      // Clicking elsewhere keeps what was typed, as Explorer does.
      onBlur={(e) => end((e.currentTarget as HTMLInputElement).value)}
    />
  );
}

export function FileList(p: FileListProps) {
  const listing = p.listing;
  const ranks = useRef(new NameRanks()).current;
  const raw = listing?.kind === 'ok' ? listing.items : null;
  const items = useMemo(() => (raw ? sortItems(raw, p.sort, ranks) : []), [raw, p.sort]);
  const names = useMemo(() => items.map((i) => i.name), [items]);
  // Typing finds a name by what the row shows.
  const shownNames = useMemo(() => items.map((i) => shownName(i.name).text), [items]);
  const [sel, setSel] = useState<Selection>(NO_SELECTION);
  const bodyRef = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 600 });
  const typed = useRef({ text: '', at: 0 });
  const follow = useRef(false);

  // The list element stays the same across folders so that keyboard focus stays in it.
  useLayoutEffect(() => {
    setSel(NO_SELECTION);
    if (bodyRef.current) bodyRef.current.scrollTop = 0;
    setView((v) => ({ ...v, top: 0 }));
  }, [p.folderKey]);

  useLayoutEffect(() => {
    const el = bodyRef.current;
    if (!el) return;
    const measure = () => setView({ top: el.scrollTop, height: el.clientHeight });
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  // A refresh keeps the selection of names that are still there.
  const prevNames = useRef<string[]>(names);
  useLayoutEffect(() => {
    const old = prevNames.current;
    prevNames.current = names;
    setSel((s) => reconcile(s, names, old));
  }, [names]);

  const revealed = useRef(-1);
  useLayoutEffect(() => {
    const r = p.reveal;
    if (!r || revealed.current === r.seq) return;
    const idx = r.names.map((n) => names.indexOf(n)).filter((i) => i >= 0);
    if (idx.length === 0) return;
    revealed.current = r.seq;
    follow.current = true;
    setSel({ selected: new Set(idx.map((i) => names[i])), focus: idx[0], anchor: idx[0] });
  }, [names, p.reveal]);

  // Reported before the browser takes the next event: a key pressed right
  // after a click (Ctrl+C, Delete, F2) must act on the row just clicked, not on
  // the selection from before it, which an effect run after painting would leave.
  useLayoutEffect(() => {
    let bytes = 0;
    let files = 0;
    const chosen: DirItem[] = [];
    if (sel.selected.size > 0) {
      for (const it of items) {
        if (!sel.selected.has(it.name)) continue;
        chosen.push(it);
        if (!it.dir) {
          bytes += it.size ?? 0;
          files++;
        }
      }
    }
    p.onSelection({ count: chosen.length, bytes, files, items: chosen, focused: items[sel.focus] ?? null });
  }, [sel, items]);

  // Keyboard moves bring the focused row into view; clicks leave the scrolling alone.
  useLayoutEffect(() => {
    const el = bodyRef.current;
    if (!follow.current || !el || sel.focus < 0) return;
    follow.current = false;
    const viewport = el.clientHeight - TOP_PAD - 8;
    const want = scrollToShow(Math.max(0, el.scrollTop - TOP_PAD), viewport, ROW_H, sel.focus);
    if (want !== el.scrollTop - TOP_PAD) el.scrollTop = want + (want > 0 ? TOP_PAD : 0);
    setView({ top: el.scrollTop, height: el.clientHeight });
  }, [sel]);

  const mods = (e: MouseEvent | KeyboardEvent) => ({ ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey });

  // A press on a row that may become a drag out of the window.
  const press = useRef<{ x: number; y: number; i: number; release: boolean; dragged: boolean } | null>(null);
  const latest = useRef({ sel, names, onDragOut: p.onDragOut });
  latest.current = { sel, names, onDragOut: p.onDragOut };

  const onRowMouseDown = (e: MouseEvent, i: number) => {
    if (e.button === 1) {
      e.preventDefault();
      return;
    }
    if (e.button === 2) setSel((s) => rightClickRow(s, names, i));
    else if (e.button === 0) {
      const r = pressRow(sel, names, i, mods(e));
      setSel(r.sel);
      press.current = { x: e.clientX, y: e.clientY, i, release: r.release, dragged: false };
    }
  };

  useEffect(() => {
    const move = (e: MouseEvent) => {
      const pr = press.current;
      if (!pr || pr.dragged) return;
      if ((e.buttons & 1) === 0) {
        press.current = null;
        return;
      }
      if (Math.abs(e.clientX - pr.x) < DRAG_START_PX && Math.abs(e.clientY - pr.y) < DRAG_START_PX) return;
      pr.dragged = true;
      const { sel: s, names: n, onDragOut } = latest.current;
      const name = n[pr.i];
      if (name === undefined) return;
      // The selection in screen order when the pressed row is part of it, else that row alone.
      onDragOut(s.selected.has(name) ? n.filter((x) => s.selected.has(x)) : [name]);
    };
    const up = () => {
      const pr = press.current;
      press.current = null;
      if (pr && pr.release && !pr.dragged) setSel(selectOnly(latest.current.names, pr.i));
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
    return () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
  }, []);

  const selectedItems = () => items.filter((it) => sel.selected.has(it.name));

  const onKeyDown = (e: KeyboardEvent) => {
    if (items.length === 0 || p.renaming !== null) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (isMoveKey(e.key) && !e.altKey) {
      e.preventDefault();
      const page = rowsPerPage(bodyRef.current?.clientHeight ?? 240, ROW_H);
      follow.current = true;
      setSel((s) => moveBy(s, names, e.key, mods(e), page));
      return;
    }
    switch (e.key) {
      case 'Enter':
        if (sel.focus >= 0 && items[sel.focus] && !e.altKey) {
          e.preventDefault();
          p.onOpen(items[sel.focus], ctrl);
        }
        return;
      case ' ':
        if (ctrl) {
          e.preventDefault();
          setSel((s) => toggleFocused(s, names));
        }
        return;
      case 'a':
      case 'A':
        if (ctrl && !e.altKey) {
          e.preventDefault();
          setSel((s) => selectAll(names, s));
        }
        return;
      case 'ContextMenu':
      case 'F10': {
        if (e.key === 'F10' && !e.shiftKey) return;
        e.preventDefault();
        const body = bodyRef.current;
        const box = body?.getBoundingClientRect();
        const rowTop = (box?.top ?? 0) + TOP_PAD + sel.focus * ROW_H - (body?.scrollTop ?? 0);
        p.onMenu(
          (box?.left ?? 0) + 40,
          sel.focus >= 0 ? rowTop + ROW_H : (box?.top ?? 0) + 8,
          sel.focus >= 0 ? items[sel.focus] : null,
          selectedItems(),
        );
        return;
      }
      default:
        // Typing the first letters of a name jumps to it, as in Explorer.
        if (e.key.length === 1 && !ctrl && !e.altKey && e.key !== ' ') {
          const now = Date.now();
          const t = typed.current;
          t.text = now - t.at > 1000 ? e.key : t.text + e.key;
          t.at = now;
          const hit = typeAhead(shownNames, t.text, sel.focus);
          if (hit >= 0) {
            follow.current = true;
            setSel(selectOnly(names, hit));
          }
          e.preventDefault();
        }
    }
  };

  const showRows = listing?.kind === 'ok' && items.length > 0;
  const win = rowWindow(view.top - TOP_PAD, view.height, ROW_H, showRows ? items.length : 0);
  // The row being renamed stays drawn even when scrolled away, so its field keeps the focus.
  const renameAt = p.renaming !== null ? names.indexOf(p.renaming) : -1;
  const drawn: number[] = [];
  for (let i = win.start; i < win.end; i++) drawn.push(i);
  if (renameAt >= 0 && (renameAt < win.start || renameAt >= win.end)) drawn.push(renameAt);

  const row = (i: number) => {
    const it = items[i];
    const isSel = sel.selected.has(it.name);
    const cls =
      `row${isSel ? ' selected' : ''}${i === sel.focus ? ' focused' : ''}` +
      `${it.hidden ? ' hidden-item' : ''}${p.cut.has(it.name) ? ' cut-item' : ''}`;
    const sizeText = it.dir ? (p.dirSizes.get(it.name) ?? '') : formatSize(it.size);
    // Sorting, selection and every call keep the name itself; only the drawing reads it.
    const shown = shownName(it.name);
    return (
      <div
        key={it.name}
        id={`row-${i}`}
        data-row={i}
        data-name={it.name}
        data-dir={it.dir ? '1' : undefined}
        class={cls}
        style={{ top: `${i * ROW_H}px` }}
        role="option"
        aria-selected={isSel}
        aria-posinset={i + 1}
        aria-setsize={items.length}
        onMouseDown={(e) => onRowMouseDown(e, i)}
        onDblClick={(e) => {
          if (!e.ctrlKey && !e.shiftKey) p.onOpen(it, false);
        }}
        onAuxClick={(e) => {
          if (e.button === 1 && it.dir) p.onOpen(it, true);
        }}
        title={p.renaming === it.name || p.quiet ? undefined : shown.foreign ? `${shown.text}\n${shown.note}` : it.name}
      >
        <span class="cell col-name">
          {it.dir ? <IconFolder /> : <IconFile name={it.name} />}
          {p.renaming === it.name ? (
            <RenameField item={it} shown={shown} onEnd={p.onRenameEnd} />
          ) : (
            <span class="name-text">{shown.text}</span>
          )}
          {shown.foreign && p.renaming !== it.name && (
            <span class="name-mark" title={p.quiet ? undefined : shown.note} aria-label={shown.note}>
              {shown.readable ? 'SJIS' : '?'}
            </span>
          )}
          {it.pinned ? (
            <span class="state" title="このデバイスで常に保持">
              <IconPin />
            </span>
          ) : it.cloud ? (
            <span class="state" title="クラウドのみ（開くとダウンロードされます）">
              <IconCloud />
            </span>
          ) : null}
        </span>
        <span class="cell col-date">{formatDate(it.mtime)}</span>
        <span class="cell col-type">{typeName(it)}</span>
        <span class={`cell col-size${it.dir && sizeText ? ' computed' : ''}`}>{sizeText}</span>
      </div>
    );
  };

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
        aria-activedescendant={showRows && sel.focus >= win.start && sel.focus < win.end ? `row-${sel.focus}` : undefined}
        onKeyDown={onKeyDown}
        // Rows leave the window through the program's own drag; the page's would carry only text.
        onDragStart={(e) => e.preventDefault()}
        onScroll={(e) => {
          const el = e.currentTarget as HTMLDivElement;
          setView({ top: el.scrollTop, height: el.clientHeight });
        }}
        onFocus={(e) => {
          if (e.target === e.currentTarget && showRows && sel.focus < 0) setSel((s) => ({ ...s, focus: 0, anchor: 0 }));
        }}
        onMouseDown={(e) => {
          const onEmpty = !(e.target as HTMLElement).closest('[data-row]');
          if (onEmpty && e.button === 0 && !e.ctrlKey && !e.shiftKey) setSel(NO_SELECTION);
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          const rowEl = (e.target as HTMLElement).closest<HTMLElement>('[data-row]');
          const item = rowEl ? items[Number(rowEl.dataset.row)] : null;
          if (!item) setSel(NO_SELECTION);
          p.onMenu(e.clientX, e.clientY, item ?? null, item ? selectedItems() : []);
        }}
      >
        {showRows ? (
          <div class="rows" style={{ height: `${items.length * ROW_H}px` }}>
            {drawn.map(row)}
          </div>
        ) : (
          <EmptyState listing={listing} onRetry={p.onRetry} />
        )}
      </div>
    </div>
  );
}
