// The bar between the navigation pane and the list: dragging it sets the
// pane's width, which is kept with the page's preferences.

import { useWindow } from './windowContext';

export function Splitter() {
  const { dispatch, get } = useWindow();

  const startResize = (e: PointerEvent) => {
    const el = e.currentTarget as HTMLElement;
    el.setPointerCapture(e.pointerId);
    const x0 = e.clientX;
    const w0 = get().prefs.sidebarWidth;
    const move = (m: PointerEvent) => dispatch({ type: 'sidebarWidth', width: w0 + m.clientX - x0 });
    const up = () => {
      el.removeEventListener('pointermove', move);
      el.removeEventListener('pointerup', up);
    };
    el.addEventListener('pointermove', move);
    el.addEventListener('pointerup', up);
  };

  return (
    <div
      class="splitter"
      role="separator"
      aria-orientation="vertical"
      aria-label="ナビゲーション ウィンドウの幅"
      onPointerDown={startResize}
    />
  );
}
