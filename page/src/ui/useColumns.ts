// The list's columns as the window draws them: the stored widths and hidden
// columns, fitted to the list's width whenever it changes size. A drag
// changes the width at once and is stored when the button goes up.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { storage } from '../lib/storage';
import {
  COLUMNS_KEY,
  DEFAULT_COLUMNS,
  fitColumns,
  gridTemplate,
  readColumns,
  serializeColumns,
  setWidth,
  toggleColumn,
  type ColumnKey,
  type ColumnsState,
  type SizedColumn,
} from '../state/columns';

/** The list body's side padding, which the rows do not use. */
const SIDE_PAD = 16;

export function useColumns(body: { current: HTMLElement | null }) {
  const [state, setState] = useState<ColumnsState>(() => readColumns(storage.get(COLUMNS_KEY)));
  const [width, setListWidth] = useState(0);
  // What a drag has reached, for storing when the button goes up.
  const latest = useRef(state);
  latest.current = state;

  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    const measure = () => setListWidth(el.clientWidth);
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  const keep = (next: ColumnsState) => {
    setState(next);
    storage.set(COLUMNS_KEY, serializeColumns(next));
  };

  const fitted = fitColumns(state, width > 0 ? width - SIDE_PAD : Infinity);
  return {
    state,
    fitted,
    template: gridTemplate(fitted),
    /** Classes that hide the cells of hidden columns in every row. */
    hiddenClass: state.hidden.map((k) => ` hide-${k}`).join(''),
    /** While dragging: drawn at once, stored by `store`. */
    drag: (key: SizedColumn, w: number) => setState((s) => setWidth(s, key, w)),
    store: () => storage.set(COLUMNS_KEY, serializeColumns(latest.current)),
    toggle: (key: ColumnKey) => keep(toggleColumn(state, key)),
    reset: () => keep({ ...state, widths: { ...DEFAULT_COLUMNS.widths } }),
  };
}

export type Columns = ReturnType<typeof useColumns>;
