// The progress of long file work: one panel per paste, move or delete that has
// run for more than a moment, with what is done, the item at hand, the time
// left and 中止 (Escape while the panel has the focus). It floats over the
// window without a backdrop, so the list stays usable while files are copied.

import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { bytesText, fraction, itemsText, opTracker, restText, type OpTracker, type ShownOp } from '../state/progress';

export function ProgressDialogs({ tracker = opTracker }: { tracker?: OpTracker }) {
  const [ops, setOps] = useState<ShownOp[]>([]);
  useEffect(() => tracker.subscribe(setOps), [tracker]);
  if (ops.length === 0) return null;
  return (
    <div class="progress-stack">
      {ops.map((op) => (
        <ProgressDialog key={op.id} op={op} onCancel={() => tracker.cancel(op.id)} />
      ))}
    </div>
  );
}

function ProgressDialog({ op, onCancel }: { op: ShownOp; onCancel: () => void }) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  const returnTo = useRef<Element | null>(null);
  // The panel takes the focus when it appears, as a progress window does, and
  // gives it back to where it was when it goes.
  useLayoutEffect(() => {
    returnTo.current = document.activeElement;
    cancelRef.current?.focus();
    return () => {
      const back = returnTo.current as HTMLElement | null;
      if (back?.isConnected) back.focus();
    };
  }, []);

  const p = op.progress;
  const part = p ? fraction(p) : null;
  const titleId = `progress-title-${op.id}`;
  return (
    <div
      class="progress-dialog"
      role="dialog"
      aria-labelledby={titleId}
      onKeyDown={(e) => {
        if (e.key === 'Escape' && !e.isComposing) {
          e.preventDefault();
          e.stopPropagation();
          onCancel();
        }
      }}
    >
      <div class="progress-title" id={titleId}>
        {op.cancelling ? `${op.title}を中止しています…` : `${op.title}しています…`}
      </div>
      <div class="progress-current" title={p?.current ?? ''}>
        {p?.current ? p.current : '\u00a0'}
      </div>
      <div
        class={`progress-bar${part === null ? ' unknown' : ''}`}
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={part === null ? undefined : Math.round(part * 100)}
      >
        <div class="progress-fill" style={part === null ? undefined : { width: `${(part * 100).toFixed(1)}%` }} />
      </div>
      <div class="progress-figures">
        <span>{p ? bytesText(p) : '\u00a0'}</span>
        <span>{p ? itemsText(p) : ''}</span>
      </div>
      <div class="progress-bottom">
        <span class="progress-rest">{p && !op.cancelling ? restText(p.rest) : '\u00a0'}</span>
        <button ref={cancelRef} class="btn" disabled={op.cancelling} onClick={onCancel}>
          中止
        </button>
      </div>
    </div>
  );
}
