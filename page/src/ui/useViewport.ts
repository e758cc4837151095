// The visible stretch of a scrolled list (its scroll top and height), which
// the virtual lists draw their rows from: measured whenever the element
// changes size, and back at the top whenever `resetKey` changes (another
// folder, another search). Scrolling updates it through the returned setter.

import { useLayoutEffect, useState } from 'preact/hooks';

export interface Viewport {
  top: number;
  height: number;
}

export function useViewport(body: { current: HTMLElement | null }, resetKey: unknown, height: number) {
  const [view, setView] = useState<Viewport>({ top: 0, height });

  useLayoutEffect(() => {
    if (body.current) body.current.scrollTop = 0;
    setView((v) => ({ ...v, top: 0 }));
  }, [resetKey]);

  useLayoutEffect(() => {
    const el = body.current;
    if (!el) return;
    const measure = () => setView({ top: el.scrollTop, height: el.clientHeight });
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, []);

  return [view, setView] as const;
}
