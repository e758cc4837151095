// The address bar's crumbs: the path from the root down to the folder shown,
// each crumb opening its folder (a middle click opens it in a new tab). When
// the bar is too narrow the leading crumbs fold into a "…" menu, so the
// folder itself always stays readable; the widths are measured again
// whenever the bar changes size. Clicking beside the crumbs starts editing.

import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { foldCount } from '../lib/crumbFold';
import { breadcrumbs } from '../lib/paths';
import { IconChevronRight, IconDrive, IconFolder } from './icons';
import { menuBelow } from './Menu';
import { useWindow } from './windowContext';

/** Room kept free at the right for a click that starts editing. */
const EDIT_ROOM = 24;

export function Breadcrumbs(props: {
  path: string;
  onCrumb: (path: string, newTab: boolean) => void;
  onEdit: () => void;
}) {
  const { dispatch, refs } = useWindow();
  const crumbs = props.path ? breadcrumbs(props.path) : [];
  const boxRef = useRef<HTMLDivElement>(null);
  const measureRef = useRef<HTMLDivElement>(null);
  const [folded, setFolded] = useState(0);

  useLayoutEffect(() => {
    const box = boxRef.current;
    const probe = measureRef.current;
    if (!box || !probe) return;
    const fit = () => {
      const widths = Array.from(probe.querySelectorAll<HTMLElement>('.crumb')).map((e) => e.offsetWidth);
      const sep = probe.querySelector<HTMLElement>('.crumb-sep')?.getBoundingClientRect().width ?? 12;
      const more = probe.querySelector<HTMLElement>('.crumb-more')?.offsetWidth ?? 28;
      setFolded(foldCount({ widths, sep, more }, box.clientWidth - EDIT_ROOM));
    };
    fit();
    const ro = new ResizeObserver(fit);
    ro.observe(box);
    return () => ro.disconnect();
  }, [props.path]);

  const k = Math.min(folded, Math.max(0, crumbs.length - 1));
  // The keyboard goes back to the list afterwards, with or without a choice, not to "…".
  const openFolded = (el: HTMLElement) =>
    dispatch({
      type: 'menu',
      menu: {
        ...menuBelow(
          el,
          crumbs.slice(0, k).map((c, i) => ({
            label: c.label,
            icon: i === 0 ? <IconDrive /> : <IconFolder />,
            action: () => {
              props.onCrumb(c.path, false);
              refs.list.current?.focus();
            },
          })),
        ),
        returnFocus: refs.list.current,
      },
    });

  const crumb = (c: { label: string; path: string }, i: number, last: boolean, squeezed: boolean) => (
    <button
      key={`c${i}`}
      class={`crumb${last ? ' last' : ''}${squeezed ? ' squeezed' : ''}`}
      tabIndex={-1}
      title={c.path}
      onMouseDown={(e) => e.preventDefault()}
      onClick={() => props.onCrumb(c.path, false)}
      onAuxClick={(e) => {
        if (e.button === 1) props.onCrumb(c.path, true);
      }}
    >
      {c.label}
    </button>
  );

  // Every child keyed by its place, so that a new path never leaves an old crumb behind.
  const shown = [];
  if (k > 0) {
    shown.push(
      <button
        key="more"
        class="crumb crumb-more"
        tabIndex={-1}
        title="上位のフォルダ"
        aria-label="上位のフォルダ"
        aria-haspopup="menu"
        onMouseDown={(e) => e.preventDefault()}
        onClick={(e) => openFolded(e.currentTarget as HTMLElement)}
      >
        …
      </button>,
      <IconChevronRight key="more-sep" size={12} class="crumb-sep" />,
    );
  }
  for (let i = k; i < crumbs.length; i++) {
    if (i > k) shown.push(<IconChevronRight key={`s${i}`} size={12} class="crumb-sep" />);
    shown.push(crumb(crumbs[i], i, i === crumbs.length - 1, k > 0 && k === crumbs.length - 1));
  }

  return (
    <div
      ref={boxRef}
      class="crumbs"
      tabIndex={0}
      role="button"
      aria-label={`アドレス: ${props.path}`}
      title={props.path}
      onClick={(e) => {
        if (e.target === e.currentTarget) props.onEdit();
      }}
      onFocus={props.onEdit}
    >
      {/* The natural widths, drawn out of sight, decide what folds. */}
      <div class="crumbs-measure" ref={measureRef} aria-hidden="true">
        <span class="crumb crumb-more">…</span>
        <IconChevronRight size={12} class="crumb-sep" />
        {crumbs.map((c, i) => (
          <span key={`p${i}`} class={`crumb${i === crumbs.length - 1 ? ' last' : ''}`}>
            {c.label}
          </span>
        ))}
      </div>
      {shown}
      <span class="crumbs-rest" onClick={props.onEdit} />
    </div>
  );
}
