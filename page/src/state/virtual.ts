// Which rows of a long list are on screen. Only those (and a few around them)
// are put into the page, so a folder with a hundred thousand entries scrolls
// as smoothly as one with ten.

export interface RowWindow {
  start: number;
  /** One past the last row to draw. */
  end: number;
}

export function rowWindow(scrollTop: number, viewport: number, rowH: number, count: number, overscan = 10): RowWindow {
  if (count <= 0 || rowH <= 0) return { start: 0, end: 0 };
  const first = Math.floor(Math.max(0, scrollTop) / rowH);
  const shown = Math.ceil(Math.max(0, viewport) / rowH) + 1;
  const start = Math.max(0, Math.min(count - 1, first) - overscan);
  const end = Math.min(count, first + shown + overscan);
  return { start, end: Math.max(start, end) };
}

/** The scroll position that brings row i fully into view, moving as little as possible. */
export function scrollToShow(scrollTop: number, viewport: number, rowH: number, i: number): number {
  if (i < 0) return scrollTop;
  const top = i * rowH;
  const bottom = top + rowH;
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewport) return Math.max(0, bottom - viewport);
  return scrollTop;
}

/** Rows one PageUp/PageDown moves: a screen less one row, at least one. */
export function rowsPerPage(viewport: number, rowH: number): number {
  return Math.max(1, Math.floor(viewport / rowH) - 1);
}
