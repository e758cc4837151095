// The preview pane: shown or not and its width, as read from the settings
// and stored back through the program when the pane is toggled or its edge
// is let go (not at every step of a drag). Reads the picture for the
// selection, keeping only the answer for what is still selected.

import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText } from '../bridge/client';
import { shownFolder } from '../state/store';
import { clampPreviewWidth, PREVIEW_MIN, previewSubject, toImageAnswer, type ImageAnswer } from '../state/preview';
import { useWindow } from './windowContext';

export type ImageState =
  { kind: 'none' } | { kind: 'loading'; path: string } | ({ path: string } & ImageAnswer & { kind: 'done' });

export function usePreview() {
  const { api, state, say } = useWindow();
  const { settings } = state;
  const [on, setOn] = useState(false);
  const [width, setWidth] = useState(clampPreviewWidth(0));
  const widthNow = useRef(width);
  widthNow.current = width;

  // Taken from the settings when they say something new (the first read, a reload
  // after a hand edit), not whenever another setting changes the record.
  const readOn = settings?.preview;
  const readWidth = settings?.preview_width;
  useEffect(() => {
    if (readOn === undefined || readWidth === undefined) return;
    setOn(readOn);
    setWidth(clampPreviewWidth(readWidth));
  }, [readOn, readWidth]);

  const store = (shown: boolean, w: number) =>
    api.setPreview(shown, w).then(
      (m) => m && say(`プレビューの設定を保存できませんでした：${m}`, 'error'),
      (e) => say(`プレビューの設定を保存できませんでした：${errorText(e)}`, 'error'),
    );

  const toggle = () => {
    const next = !on;
    setOn(next);
    void store(next, widthNow.current);
  };

  const pane = {
    label: 'プレビュー ウィンドウの幅',
    right: true,
    width: () => widthNow.current,
    onWidth: (w: number, room: number) => {
      // Kept as it is drawn: within the settings' bounds and half the window's row, as the style sheet keeps it.
      const next = clampPreviewWidth(Math.max(PREVIEW_MIN, Math.min(w, room / 2)));
      widthNow.current = next;
      setWidth(next);
    },
    onDone: () => void store(true, widthNow.current),
  };

  const { path } = shownFolder(state);
  const subject = previewSubject(path, on ? state.selection.items : []);
  const wanted = subject.kind === 'image' ? `${subject.path}\u0000${subject.item.mtime ?? ''}` : '';
  const [image, setImage] = useState<ImageState>({ kind: 'none' });
  useEffect(() => {
    if (subject.kind !== 'image') {
      setImage({ kind: 'none' });
      return;
    }
    let current = true;
    const p = subject.path;
    setImage({ kind: 'loading', path: p });
    api.readImage(p).then(
      (a) => current && setImage({ kind: 'done', path: p, ...toImageAnswer(a) }),
      (e) => current && setImage({ kind: 'done', path: p, ok: false, error: errorText(e) }),
    );
    return () => {
      current = false;
    };
  }, [wanted]);

  return { on, width, toggle, pane, subject, image };
}

export type Preview = ReturnType<typeof usePreview>;
