// The hits of a search as a list: a header per file with its folder and
// count, then one row per matching line, cell or name with the matches
// highlighted. Rows have one fixed height and only those in view are drawn,
// so tens of thousands of hits scroll as smoothly as ten. ↑/↓ move between
// hits, Enter and a double click open, the menu key, a right click or the ⋯
// button of a row ask for the other ways of opening.

import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { groupRows, nextHitRow, placeText, splitByCols, type GrepHit, type ResultRow } from '../state/search';
import { rowsPerPage, rowWindow, scrollToShow } from '../state/virtual';
import { IconFile, IconFolder, IconMore } from './icons';
import { useViewport } from './useViewport';

// Must match .search-row's height in the style sheet.
export const SEARCH_ROW_H = 26;

export interface SearchResultsProps {
  hits: GrepHit[];
  nameMode: boolean;
  /** Changes with every new result: focus and scrolling start over then. */
  resultKey: number;
  onOpen: (hit: GrepHit) => void;
  /** A menu for the hit at (x, y), or below `el` when given. */
  onMenu: (hit: GrepHit, x: number, y: number, el?: HTMLElement) => void;
}

function HitText({ hit }: { hit: GrepHit }) {
  const segs = splitByCols(hit.text, hit.cols);
  // Indentation says nothing here and would push the match out of view.
  if (segs.length > 0 && !segs[0].hit) segs[0] = { ...segs[0], text: segs[0].text.trimStart() };
  return <span class="hit-text">{segs.map((s, i) => (s.hit ? <mark key={i}>{s.text}</mark> : s.text))}</span>;
}

export function SearchResults(p: SearchResultsProps) {
  const rows = useMemo(() => groupRows(p.hits, p.nameMode), [p.hits, p.nameMode]);
  const [focus, setFocus] = useState(-1);
  const bodyRef = useRef<HTMLDivElement>(null);
  const follow = useRef(false);

  useLayoutEffect(() => setFocus(-1), [p.resultKey]);
  const [view, setView] = useViewport(bodyRef, p.resultKey, 400);

  useLayoutEffect(() => {
    const el = bodyRef.current;
    if (!follow.current || !el || focus < 0) return;
    follow.current = false;
    const want = scrollToShow(el.scrollTop, el.clientHeight, SEARCH_ROW_H, focus);
    if (want !== el.scrollTop) el.scrollTop = want;
    setView({ top: el.scrollTop, height: el.clientHeight });
  }, [focus]);

  const moveTo = (i: number) => {
    if (i < 0) return;
    follow.current = true;
    setFocus(i);
  };

  const hitAt = (i: number) => {
    const r = rows[i];
    return r && r.kind === 'hit' ? r.hit : null;
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (rows.length === 0 || e.altKey) return;
    const page = rowsPerPage(bodyRef.current?.clientHeight ?? 260, SEARCH_ROW_H);
    let handled = true;
    if (e.key === 'ArrowDown') moveTo(nextHitRow(rows, focus, 1));
    else if (e.key === 'ArrowUp') moveTo(nextHitRow(rows, Math.max(focus, 0), -1));
    else if (e.key === 'Home') moveTo(nextHitRow(rows, -1, 1));
    else if (e.key === 'End') moveTo(nextHitRow(rows, rows.length, -1));
    else if (e.key === 'PageDown') {
      const i = Math.min(rows.length - 1, Math.max(focus, 0) + page);
      moveTo(rows[i]?.kind === 'hit' ? i : nextHitRow(rows, i, -1));
    } else if (e.key === 'PageUp') {
      const i = Math.max(0, focus - page);
      moveTo(rows[i]?.kind === 'hit' ? i : nextHitRow(rows, i, 1));
    } else if (e.key === 'Enter') {
      const h = hitAt(focus);
      if (h) p.onOpen(h);
    } else if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
      const h = hitAt(focus);
      const box = bodyRef.current?.getBoundingClientRect();
      if (h && box)
        p.onMenu(h, box.left + 60, box.top + (focus + 1) * SEARCH_ROW_H - (bodyRef.current?.scrollTop ?? 0));
    } else handled = false;
    if (handled) {
      e.preventDefault();
      e.stopPropagation();
    }
  };

  const win = rowWindow(view.top, view.height, SEARCH_ROW_H, rows.length);
  const drawn: number[] = [];
  for (let i = win.start; i < win.end; i++) drawn.push(i);

  const draw = (i: number) => {
    const r: ResultRow = rows[i];
    const top = { top: `${i * SEARCH_ROW_H}px` };
    if (r.kind === 'file')
      return (
        <div key={`f${i}`} class="search-row file-head" style={top} title={r.path}>
          <IconFile name={r.name} />
          <span class="head-name">{r.name}</span>
          {r.folder && <span class="head-folder">{r.folder}</span>}
          <span class="head-count">{r.count} 件</span>
        </div>
      );
    const h = r.hit;
    return (
      <div
        key={`h${r.index}`}
        id={`hit-${i}`}
        class={`search-row hit${p.nameMode ? ' by-name' : ''}${i === focus ? ' focused' : ''}`}
        style={top}
        role="option"
        aria-selected={i === focus}
        data-hit={r.index}
        title={h.path}
        onMouseDown={(e) => {
          if (e.button === 0 || e.button === 2) setFocus(i);
        }}
        onDblClick={() => p.onOpen(h)}
        onContextMenu={(e) => {
          e.preventDefault();
          e.stopPropagation();
          setFocus(i);
          p.onMenu(h, e.clientX, e.clientY);
        }}
      >
        {p.nameMode ? (
          <>
            {h.isdir ? <IconFolder /> : <IconFile name={h.name} />}
            <HitText hit={h} />
            <span class="head-folder">{h.rel.slice(0, Math.max(0, h.rel.length - h.name.length - 1))}</span>
          </>
        ) : (
          <>
            <span class="hit-place">{placeText(h)}</span>
            <HitText hit={h} />
          </>
        )}
        <button
          class="hit-more"
          tabIndex={-1}
          title="開き方を選ぶ"
          aria-label="開き方を選ぶ"
          onMouseDown={(e) => e.stopPropagation()}
          onDblClick={(e) => e.stopPropagation()}
          onClick={(e) => {
            setFocus(i);
            p.onMenu(h, 0, 0, e.currentTarget as HTMLElement);
          }}
        >
          <IconMore />
        </button>
      </div>
    );
  };

  return (
    <div
      class="search-results"
      ref={bodyRef}
      tabIndex={0}
      role="listbox"
      aria-label="検索結果"
      aria-activedescendant={
        focus >= win.start && focus < win.end && rows[focus]?.kind === 'hit' ? `hit-${focus}` : undefined
      }
      onKeyDown={onKeyDown}
      onFocus={(e) => {
        // A click focuses the list after its row was taken; only a focus by key lands on the first hit.
        if (e.target === e.currentTarget) setFocus((f) => (f < 0 ? nextHitRow(rows, -1, 1) : f));
      }}
      onScroll={(e) => {
        const el = e.currentTarget as HTMLDivElement;
        setView({ top: el.scrollTop, height: el.clientHeight });
      }}
    >
      <div class="search-rows" style={{ height: `${rows.length * SEARCH_ROW_H}px` }}>
        {drawn.map(draw)}
      </div>
    </div>
  );
}
