// The folder's entries as a list: sorted by the chosen column, drawn only
// where in view, with the selection kept by name across refreshes. It
// reports the selection to the window and asks the window to open, show a
// menu, rename or drag out; rows, headers, the rename field, the keys and
// the mouse each have their own file.

import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { DirItem, LockState } from '../bridge/api';
import { joinPath } from '../lib/paths';
import type { FolderSizeShown } from '../state/exportRows';
import { shownName } from '../lib/osName';
import { NameRanks, sortItems, type Listing, type SortKey, type SortOrder } from '../state/listing';
import { NO_SELECTION, reconcile, type ListSelection, type RevealRequest, type Selection } from '../state/selection';
import type { FileIcons } from '../state/fileIcons';
import { rowWindow, scrollToShow } from '../state/virtual';
import { EmptyState } from './EmptyState';
import { FileRow, ROW_H, TOP_PAD } from './FileRow';
import { ListHeader } from './ListHeader';
import type { MenuItem } from './Menu';
import { useColumns } from './useColumns';
import { useListKeys } from './useListKeys';
import { useRowPress } from './useRowPress';
import { useViewport } from './useViewport';

export interface FileListProps {
  /** The folder shown, for the icons of its rows. */
  folder: string;
  /** The desktop's icons, asked for as rows come into view. */
  icons: FileIcons;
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
  dirSizes: ReadonlyMap<string, FolderSizeShown>;
  /** What lock-state checks found, by full path; rows marked need release. */
  locks: ReadonlyMap<string, LockState>;
  /** The entry being renamed in place, or null. */
  renaming: string | null;
  /** No name tooltips: a menu is open over the list and they would cover it. */
  quiet?: boolean;
  onRenameEnd: (newName: string | null) => void;
  onSort: (key: SortKey) => void;
  /** The header's menu, which hides and shows columns. */
  onHeaderMenu: (x: number, y: number, items: MenuItem[]) => void;
  onOpen: (item: DirItem, newTab: boolean) => void;
  onRetry: () => void;
  onMenu: (x: number, y: number, target: DirItem | null, selected: DirItem[]) => void;
  onSelection: (sel: ListSelection) => void;
  /** The button went down on a row and moved: these rows are to be dragged out of the window. */
  onDragOut: (names: string[]) => void;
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
  const follow = useRef(false);

  // The list element stays the same across folders so that keyboard focus stays in it.
  useLayoutEffect(() => setSel(NO_SELECTION), [p.folderKey]);
  const [view, setView] = useViewport(bodyRef, p.folderKey, 600);
  const columns = useColumns(bodyRef);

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

  const onRowMouseDown = useRowPress(sel, names, setSel, p.onDragOut);

  const selectedItems = () => items.filter((it) => sel.selected.has(it.name));

  const onKeyDown = useListKeys({
    items,
    names,
    shownNames,
    sel,
    setSel,
    renaming: p.renaming !== null,
    body: bodyRef,
    follow,
    onOpen: p.onOpen,
    onMenu: p.onMenu,
  });

  const showRows = listing?.kind === 'ok' && items.length > 0;
  const win = rowWindow(view.top - TOP_PAD, view.height, ROW_H, showRows ? items.length : 0);
  // The row being renamed stays drawn even when scrolled away, so its field keeps the focus.
  const renameAt = p.renaming !== null ? names.indexOf(p.renaming) : -1;
  const drawn: number[] = [];
  for (let i = win.start; i < win.end; i++) drawn.push(i);
  if (renameAt >= 0 && (renameAt < win.start || renameAt >= win.end)) drawn.push(renameAt);

  // Icons: a new answer draws the rows again; type icons for the whole folder
  // (a few extensions), own icons only for the rows drawn, once scrolling rests.
  const [, iconsArrived] = useState(0);
  useEffect(() => p.icons.subscribe(() => iconsArrived(p.icons.version)), [p.icons]);
  useEffect(() => {
    if (raw) void p.icons.loadTypes(raw);
  }, [raw, p.icons]);
  useEffect(() => {
    if (showRows) p.icons.request(p.folder, items.slice(win.start, win.end));
  }, [items, win.start, win.end, p.folder, p.icons]);

  const row = (i: number) => {
    const it = items[i];
    return (
      <FileRow
        key={it.name}
        item={it}
        index={i}
        count={items.length}
        selected={sel.selected.has(it.name)}
        focused={i === sel.focus}
        cut={p.cut.has(it.name)}
        dirSize={it.dir ? (p.dirSizes.get(it.name)?.text ?? '') : ''}
        lock={it.dir || p.locks.size === 0 ? undefined : p.locks.get(joinPath(p.folder, it.name))}
        renaming={p.renaming === it.name}
        quiet={!!p.quiet}
        iconUrl={p.icons.iconFor(p.folder, it)}
        onMouseDown={onRowMouseDown}
        onOpen={p.onOpen}
        onRenameEnd={p.onRenameEnd}
      />
    );
  };

  return (
    <div class={`filelist${columns.hiddenClass}`} style={{ '--list-cols': columns.template }}>
      <ListHeader
        sort={p.sort}
        columns={columns}
        onSort={(key) => {
          p.onSort(key);
          bodyRef.current?.focus();
        }}
        onMenu={p.onHeaderMenu}
      />
      <div
        class="list-body"
        ref={(el) => {
          bodyRef.current = el;
          p.listRef.current = el;
        }}
        tabIndex={0}
        role="listbox"
        aria-label="フォルダの内容"
        aria-multiselectable="true"
        aria-activedescendant={
          showRows && sel.focus >= win.start && sel.focus < win.end ? `row-${sel.focus}` : undefined
        }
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
