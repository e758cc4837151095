// The field that takes a row's new name in place. Enter, or leaving the
// field as in Explorer, keeps what was typed; Escape keeps the old name.
// The input method's own Enter and Escape are left to it, and the field
// ends once, whichever comes first.

import { useLayoutEffect, useRef } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import type { ShownName } from '../lib/osName';
import { stemRange } from '../state/fileops';

// A name that is not UTF-8 starts as it is drawn, so keeping its reading
// renames it to that reading in UTF-8. Without a clean reading the field
// holds replacement marks, and leaving them untouched changes nothing.
export function RenameField(props: { item: DirItem; shown: ShownName; onEnd: (v: string | null) => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const done = useRef(false);
  const start = props.shown.text;
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    el.focus();
    const [a, b] = stemRange(start, props.item.dir);
    el.setSelectionRange(a, b);
  }, []);
  const end = (v: string | null) => {
    if (done.current) return;
    done.current = true;
    props.onEnd(props.shown.foreign && !props.shown.readable && v === start ? null : v);
  };
  return (
    <input
      ref={ref}
      class="rename-input"
      type="text"
      defaultValue={start}
      spellcheck={false}
      aria-label="新しい名前"
      onMouseDown={(e) => e.stopPropagation()}
      onDblClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        e.stopPropagation();
        // Enter and Escape also end a kana-kanji conversion; those are the input method's.
        if (e.isComposing || e.keyCode === 229) return;
        if (e.key === 'Enter') {
          e.preventDefault();
          end((e.currentTarget as HTMLInputElement).value);
        } else if (e.key === 'Escape') {
          e.preventDefault();
          end(null);
        }
      }}
      // Clicking elsewhere keeps what was typed, as Explorer does.
      onBlur={(e) => end((e.currentTarget as HTMLInputElement).value)}
    />
  );
}
