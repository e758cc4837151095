// The list's column headers: a click sorts by that column, a second click
// turns the order round, and the keyboard focus goes back to the rows. The
// edge at a column's right drags its width; the header's context menu hides
// and shows the columns. They stay out of the Tab order; the keyboard sorts
// nothing here.

import type { SortKey, SortOrder } from '../state/listing';
import { isShown, type ColumnKey, type SizedColumn } from '../state/columns';
import { IconChevronDown } from './icons';
import type { MenuItem } from './Menu';
import type { Columns } from './useColumns';

const COLUMNS: { key: SortKey & ColumnKey; label: string; cls: string }[] = [
  { key: 'name', label: '名前', cls: 'col-name' },
  { key: 'mtime', label: '更新日時', cls: 'col-date' },
  { key: 'type', label: '種類', cls: 'col-type' },
  { key: 'size', label: 'サイズ', cls: 'col-size' },
];

export function ListHeader(props: {
  sort: SortOrder;
  columns: Columns;
  onSort: (key: SortKey) => void;
  onMenu: (x: number, y: number, items: MenuItem[]) => void;
}) {
  const { sort, columns } = props;
  const widthOf = (key: ColumnKey) => columns.fitted.find((c) => c.key === key)?.width ?? 0;

  const startDrag = (e: PointerEvent, key: SizedColumn) => {
    if (e.button !== 0) return;
    e.preventDefault();
    e.stopPropagation();
    const handle = e.currentTarget as HTMLElement;
    handle.setPointerCapture(e.pointerId);
    // The handle sits on a column's left edge: dragging right narrows the column it opens.
    const x0 = e.clientX;
    const w0 = widthOf(key);
    const move = (m: PointerEvent) => columns.drag(key, w0 - (m.clientX - x0));
    const up = () => {
      handle.removeEventListener('pointermove', move);
      handle.removeEventListener('pointerup', up);
      handle.removeEventListener('pointercancel', up);
      columns.store();
    };
    handle.addEventListener('pointermove', move);
    handle.addEventListener('pointerup', up);
    handle.addEventListener('pointercancel', up);
  };

  const menu = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    props.onMenu(e.clientX, e.clientY, [
      ...COLUMNS.map((c) => ({
        label: c.label,
        checked: isShown(columns.state, c.key),
        disabled: c.key === 'name',
        action: () => columns.toggle(c.key),
      })),
      { separator: true },
      { label: '列の幅を元に戻す', action: columns.reset },
    ]);
  };

  return (
    <div class="list-header" role="row" onContextMenu={menu}>
      {COLUMNS.filter((c) => isShown(columns.state, c.key)).map((c) => (
        <button
          key={c.key}
          class={`list-col ${c.cls}${sort.key === c.key ? ' sorted' : ''}`}
          role="columnheader"
          tabIndex={-1}
          data-col={c.key}
          aria-sort={sort.key === c.key ? (sort.desc ? 'descending' : 'ascending') : undefined}
          // The rows keep the keyboard focus: arrows go on moving the selection after a sort.
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => props.onSort(c.key)}
        >
          {c.key !== 'name' && (
            <span
              class="col-grip"
              title="ドラッグして列の幅を変更"
              onPointerDown={(e) => startDrag(e, c.key as SizedColumn)}
              onClick={(e) => e.stopPropagation()}
            />
          )}
          <span class="col-label">{c.label}</span>
          {sort.key === c.key && <IconChevronDown size={10} class={`sort-mark${sort.desc ? '' : ' up'}`} />}
        </button>
      ))}
    </div>
  );
}
