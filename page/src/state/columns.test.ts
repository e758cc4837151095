import { describe, expect, it } from 'vitest';
import {
  DEFAULT_COLUMNS,
  DEFAULT_WIDTHS,
  fitColumns,
  gridTemplate,
  MAX_WIDTH,
  MIN_WIDTH,
  NAME_MIN,
  NAME_WANT,
  readColumns,
  serializeColumns,
  setWidth,
  toggleColumn,
  type ColumnsState,
} from './columns';

const widthOf = (cols: { key: string; width: number }[], key: string) => cols.find((c) => c.key === key)?.width;

describe('column widths and visibility', () => {
  it('keeps a dragged width within its limits', () => {
    for (const [asked, kept] of [
      [200, 200],
      [10, MIN_WIDTH],
      [5000, MAX_WIDTH],
      [120.6, 121],
    ]) {
      expect(setWidth(DEFAULT_COLUMNS, 'type', asked).widths.type).toBe(kept);
    }
  });

  it('hides and shows a column again, but never the name column', () => {
    const hidden = toggleColumn(DEFAULT_COLUMNS, 'type');
    expect(hidden.hidden).toEqual(['type']);
    expect(toggleColumn(hidden, 'type').hidden).toEqual([]);
    expect(toggleColumn(DEFAULT_COLUMNS, 'name')).toBe(DEFAULT_COLUMNS);
    // The order stays the header's, whatever the order of the clicks.
    expect(toggleColumn(toggleColumn(DEFAULT_COLUMNS, 'size'), 'mtime').hidden).toEqual(['mtime', 'size']);
  });

  it('comes back from storage as it was stored', () => {
    const s = toggleColumn(setWidth(DEFAULT_COLUMNS, 'mtime', 170), 'size');
    expect(readColumns(serializeColumns(s))).toEqual(s);
  });

  it('takes defaults for whatever storage holds that is missing or damaged', () => {
    const cases: [string | null, ColumnsState][] = [
      [null, DEFAULT_COLUMNS],
      ['not json', DEFAULT_COLUMNS],
      ['42', DEFAULT_COLUMNS],
      [
        '{"widths":{"type":"wide","size":9999},"hidden":["name","type","bogus"]}',
        { widths: { ...DEFAULT_WIDTHS, size: MAX_WIDTH }, hidden: ['type'] },
      ],
    ];
    for (const [text, want] of cases) expect(readColumns(text)).toEqual(want);
  });
});

describe('fitting the columns into the list', () => {
  it('draws the stored widths when there is room, the name taking the rest', () => {
    const cols = fitColumns(DEFAULT_COLUMNS, 1200);
    expect(cols.map((c) => c.key)).toEqual(['name', 'mtime', 'type', 'size']);
    expect(widthOf(cols, 'name')).toBe(NAME_WANT);
    expect(widthOf(cols, 'type')).toBe(DEFAULT_WIDTHS.type);
    expect(gridTemplate(cols)).toBe(`minmax(${NAME_WANT}px, 1fr) 138px 190px 92px`);
  });

  it('narrows type first, then the name, then date, and never the size column', () => {
    const narrow = fitColumns(DEFAULT_COLUMNS, 500);
    expect(widthOf(narrow, 'size')).toBe(DEFAULT_WIDTHS.size);
    expect(widthOf(narrow, 'mtime')).toBe(DEFAULT_WIDTHS.mtime);
    expect(widthOf(narrow, 'type')).toBe(500 - NAME_WANT - DEFAULT_WIDTHS.mtime - DEFAULT_WIDTHS.size);

    const tight = fitColumns(DEFAULT_COLUMNS, 380);
    const sum = tight.reduce((a, c) => a + c.width, 0);
    expect(widthOf(tight, 'size')).toBe(DEFAULT_WIDTHS.size);
    expect(sum).toBeLessThanOrEqual(380);
    expect(widthOf(tight, 'name')).toBe(NAME_MIN);
    expect(widthOf(tight, 'type')).toBeLessThan(widthOf(tight, 'mtime')!);

    // The date keeps its width while the name can still give.
    const middle = fitColumns(DEFAULT_COLUMNS, 420);
    expect(widthOf(middle, 'mtime')).toBe(DEFAULT_WIDTHS.mtime);
    expect(widthOf(middle, 'name')).toBeLessThan(NAME_WANT);
  });

  it('leaves hidden columns out and gives their room to the others', () => {
    const cols = fitColumns(toggleColumn(DEFAULT_COLUMNS, 'type'), 420);
    expect(cols.map((c) => c.key)).toEqual(['name', 'mtime', 'size']);
    expect(widthOf(cols, 'mtime')).toBe(DEFAULT_WIDTHS.mtime);
  });
});
