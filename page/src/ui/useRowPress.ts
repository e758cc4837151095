// The mouse on the rows: a press selects as Explorer does (a press on a row
// of a larger selection keeps it until the button comes up, so that the
// whole selection can be dragged), and a press that moves far enough hands
// the rows to the program to be dragged out of the window.

import { useEffect, useRef } from 'preact/hooks';
import { pressRow, rightClickRow, selectOnly, type Mods, type Selection } from '../state/selection';

/** How far the pointer moves with the button held before a press becomes a drag, as the desktop's own threshold. */
const DRAG_START_PX = 5;

export const modsOf = (e: MouseEvent | KeyboardEvent): Mods => ({ ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey });

export function useRowPress(
  sel: Selection,
  names: string[],
  setSel: (s: Selection | ((s: Selection) => Selection)) => void,
  onDragOut: (names: string[]) => void,
) {
  // A press on a row that may become a drag out of the window.
  const press = useRef<{ x: number; y: number; i: number; release: boolean; dragged: boolean } | null>(null);
  const latest = useRef({ sel, names, onDragOut });
  latest.current = { sel, names, onDragOut };

  const onRowMouseDown = (e: MouseEvent, i: number) => {
    if (e.button === 1) {
      e.preventDefault();
      return;
    }
    if (e.button === 2) setSel((s) => rightClickRow(s, names, i));
    else if (e.button === 0) {
      const r = pressRow(sel, names, i, modsOf(e));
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
      const { sel: s, names: n, onDragOut: out } = latest.current;
      const name = n[pr.i];
      if (name === undefined) return;
      // The selection in screen order when the pressed row is part of it, else that row alone.
      out(s.selected.has(name) ? n.filter((x) => s.selected.has(x)) : [name]);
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

  return onRowMouseDown;
}
