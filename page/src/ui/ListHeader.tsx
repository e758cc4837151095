// The list's column headers: a click sorts by that column, a second click
// turns the order round. They stay out of the Tab order; the keyboard sorts
// nothing here.

import type { SortKey, SortOrder } from '../state/listing';
import { IconChevronDown } from './icons';

const COLUMNS: { key: SortKey; label: string; cls: string }[] = [
  { key: 'name', label: '名前', cls: 'col-name' },
  { key: 'mtime', label: '更新日時', cls: 'col-date' },
  { key: 'type', label: '種類', cls: 'col-type' },
  { key: 'size', label: 'サイズ', cls: 'col-size' },
];

export function ListHeader(props: { sort: SortOrder; onSort: (key: SortKey) => void }) {
  const { sort } = props;
  return (
    <div class="list-header" role="row">
      {COLUMNS.map((c) => (
        <button
          key={c.key}
          class={`list-col ${c.cls}${sort.key === c.key ? ' sorted' : ''}`}
          role="columnheader"
          tabIndex={-1}
          aria-sort={sort.key === c.key ? (sort.desc ? 'descending' : 'ascending') : undefined}
          onClick={() => props.onSort(c.key)}
        >
          <span>{c.label}</span>
          {sort.key === c.key && <IconChevronDown size={10} class={`sort-mark${sort.desc ? '' : ' up'}`} />}
        </button>
      ))}
    </div>
  );
}
