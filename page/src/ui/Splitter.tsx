// A bar between two panes: dragging it sets a pane's width. Without a pane
// of its own it sizes the navigation pane, which is kept with the page's
// preferences; the preview pane on the right passes its own width, grows as
// the bar moves left, and is stored once the button is released.

import { useWindow } from './windowContext';

export interface SplitterPane {
  label: string;
  width: () => number;
  /** While dragging: the width asked for, and the width of the row the panes share. */
  onWidth: (width: number, room: number) => void;
  /** On release, with the width the drag ended at. */
  onDone?: () => void;
  /** The pane lies to the right of the bar. */
  right?: boolean;
}

export function Splitter({ pane }: { pane?: SplitterPane }) {
  const { dispatch, get } = useWindow();
  const target: SplitterPane = pane ?? {
    label: 'ナビゲーション ウィンドウの幅',
    width: () => get().prefs.sidebarWidth,
    onWidth: (width) => dispatch({ type: 'sidebarWidth', width }),
  };

  const startResize = (e: PointerEvent) => {
    if (e.button !== 0) return;
    const el = e.currentTarget as HTMLElement;
    el.setPointerCapture(e.pointerId);
    const x0 = e.clientX;
    const w0 = target.width();
    const room = el.parentElement?.clientWidth ?? window.innerWidth;
    const move = (m: PointerEvent) => target.onWidth(w0 + (target.right ? x0 - m.clientX : m.clientX - x0), room);
    const up = () => {
      el.removeEventListener('pointermove', move);
      el.removeEventListener('pointerup', up);
      el.removeEventListener('pointercancel', up);
      target.onDone?.();
    };
    el.addEventListener('pointermove', move);
    el.addEventListener('pointerup', up);
    el.addEventListener('pointercancel', up);
  };

  return (
    <div
      class={`splitter${target.right ? ' splitter-right' : ''}`}
      role="separator"
      aria-orientation="vertical"
      aria-label={target.label}
      onPointerDown={startResize}
    />
  );
}
