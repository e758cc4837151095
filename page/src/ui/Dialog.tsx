import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { ClashRow } from '../state/fileops';
import { IconInfo, IconWarning } from './icons';

export type DialogRequest =
  | {
      kind: 'prompt';
      title: string;
      message?: string;
      label: string;
      value: string;
      okLabel?: string;
      /** Returns the reason the text cannot be used, shown under the field. */
      validate?: (value: string) => string | null;
      onOk: (value: string) => void;
    }
  | { kind: 'confirm'; title: string; message: string; okLabel: string; danger?: boolean; onOk: () => void }
  | {
      kind: 'alert';
      title: string;
      message: string;
      tone?: 'info' | 'warning';
      /** A way out offered beside OK, such as opening the file in the editor instead. */
      action?: DialogAction;
    }
  | {
      /** A question with its own answers; a list of names may be shown under the message. */
      kind: 'choice';
      title: string;
      message: string;
      list?: string[];
      /** Shown instead of the list: each clashing name with both sides' size and date. */
      clashes?: { rows: ClashRow[]; from: string; to: string };
      choices: { label: string; value: string; primary?: boolean; danger?: boolean }[];
      /** Focus starts on キャンセル, so Enter alone never picks an answer that cannot be undone. */
      defaultCancel?: boolean;
      warning?: boolean;
      /** The answer that cancels, when キャンセル is not the word (いいえ to a yes-or-no question). */
      cancelLabel?: string;
      /** Called with null when the dialog is cancelled. */
      onChoose: (value: string | null) => void;
    };

export interface DialogAction {
  label: string;
  run: () => void;
}

export function Dialog({ request, onClose }: { request: DialogRequest; onClose: () => void }) {
  const [value, setValue] = useState(request.kind === 'prompt' ? request.value : '');
  const boxRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const okRef = useRef<HTMLButtonElement>(null);
  const cancelRef = useRef<HTMLButtonElement>(null);
  // An empty name is refused silently (the OK button greys out); other reasons are spelled out.
  const invalid =
    request.kind !== 'prompt' ? null : value.trim() === '' ? '' : (request.validate?.(value.trim()) ?? null);

  // Focus moves in the same task that draws the dialog: a key pressed the
  // moment it appears must reach the dialog, never the list behind it.
  useLayoutEffect(() => {
    if (inputRef.current) {
      inputRef.current.focus();
      inputRef.current.select();
    } else if (request.kind === 'choice' && request.defaultCancel) cancelRef.current?.focus();
    else okRef.current?.focus();
  }, []);

  const cancel = () => {
    onClose();
    if (request.kind === 'choice') request.onChoose(null);
  };

  const ok = () => {
    if (request.kind === 'choice') return;
    if (request.kind === 'prompt') {
      if (invalid !== null) return;
      onClose();
      request.onOk(value.trim());
    } else if (request.kind === 'confirm') {
      onClose();
      request.onOk();
    } else onClose();
  };

  const onKeyDown = (e: KeyboardEvent) => {
    // Keys that drive an input method's conversion belong to it, Enter and Escape included.
    if (e.isComposing || e.keyCode === 229) {
      e.stopPropagation();
      return;
    }
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      cancel();
    } else if (e.key === 'Enter' && (e.target as HTMLElement).tagName === 'INPUT') {
      e.preventDefault();
      ok();
    } else if (e.key === 'Tab') {
      // Keep keyboard focus inside the dialog while it is open.
      const focusables = Array.from(
        boxRef.current?.querySelectorAll<HTMLElement>('input, button:not([disabled])') ?? [],
      );
      if (focusables.length === 0) return;
      const at = focusables.indexOf(document.activeElement as HTMLElement);
      const next = e.shiftKey ? (at <= 0 ? focusables.length - 1 : at - 1) : (at + 1) % focusables.length;
      focusables[next].focus();
      e.preventDefault();
    }
    e.stopPropagation();
  };

  const okLabel = request.kind === 'alert' || request.kind === 'choice' ? 'OK' : (request.okLabel ?? 'OK');
  return (
    <div class="dialog-backdrop" onMouseDown={(e) => e.target === e.currentTarget && e.preventDefault()}>
      <div
        ref={boxRef}
        class={`dialog${request.kind === 'alert' && request.message.includes('\n') ? ' wide' : ''}`}
        role={request.kind === 'prompt' ? 'dialog' : 'alertdialog'}
        aria-modal="true"
        aria-labelledby="dialog-title"
        onKeyDown={onKeyDown}
      >
        <div class="dialog-title" id="dialog-title">
          {request.title}
        </div>
        <div class="dialog-body">
          {request.kind !== 'prompt' && (
            <div class="dialog-message-row">
              {request.kind === 'alert' &&
                (request.tone === 'warning' ? <IconWarning size={28} /> : <IconInfo size={28} class="dialog-icon" />)}
              {request.kind === 'choice' && request.warning && <IconWarning size={28} />}
              <div class="dialog-message">{request.message}</div>
            </div>
          )}
          {request.kind === 'choice' && request.clashes && request.clashes.rows.length > 0 && (
            <ClashTable {...request.clashes} />
          )}
          {request.kind === 'choice' && !request.clashes && request.list && request.list.length > 0 && (
            <ul class="dialog-list">
              {request.list.slice(0, 50).map((n) => (
                <li key={n}>{n}</li>
              ))}
              {request.list.length > 50 && <li class="more">…ほか {request.list.length - 50} 個</li>}
            </ul>
          )}
          {request.kind === 'prompt' && (
            <>
              {request.message && <div class="dialog-message">{request.message}</div>}
              <label class="dialog-label">
                {request.label}
                <input
                  ref={inputRef}
                  class="dialog-input"
                  type="text"
                  value={value}
                  spellcheck={false}
                  onInput={(e) => setValue((e.target as HTMLInputElement).value)}
                />
              </label>
              <div class="dialog-hint" aria-live="polite">
                {invalid || '\u00a0'}
              </div>
            </>
          )}
        </div>
        <div class="dialog-buttons">
          {request.kind === 'choice' ? (
            <>
              {request.choices.map((c, i) => (
                <button
                  key={c.value}
                  ref={i === 0 ? okRef : undefined}
                  class={`btn${c.primary ? ' primary' : ''}${c.danger ? ' danger' : ''}`}
                  onClick={() => {
                    onClose();
                    request.onChoose(c.value);
                  }}
                >
                  {c.label}
                </button>
              ))}
              <button ref={cancelRef} class="btn" onClick={cancel}>
                {request.cancelLabel ?? 'キャンセル'}
              </button>
            </>
          ) : (
            <>
              <button
                ref={okRef}
                class={`btn primary${request.kind === 'confirm' && request.danger ? ' danger' : ''}`}
                disabled={invalid !== null}
                onClick={ok}
              >
                {okLabel}
              </button>
              {request.kind === 'alert' && request.action && (
                <button
                  class="btn"
                  onClick={() => {
                    onClose();
                    request.action?.run();
                  }}
                >
                  {request.action.label}
                </button>
              )}
              {request.kind !== 'alert' && (
                <button class="btn" onClick={onClose}>
                  キャンセル
                </button>
              )}
            </>
          )}
        </div>
      </div>
    </div>
  );
}

/** The overwrite question's names, each with what is pasted and what is already there. */
function ClashTable({ rows, from, to }: { rows: ClashRow[]; from: string; to: string }) {
  const side = (text: string, newer: boolean) => (
    <td class={newer ? 'newer' : undefined}>
      {text}
      {newer && <span class="clash-newer">新しい</span>}
    </td>
  );
  return (
    <div class="clash-table-wrap">
      <table class="clash-table">
        <thead>
          <tr>
            <th>名前</th>
            <th>{from}</th>
            <th>{to}</th>
          </tr>
        </thead>
        <tbody>
          {rows.slice(0, 50).map((r) => (
            <tr key={r.name}>
              <td class="clash-name">{r.name}</td>
              {side(r.src, r.newer === 'src')}
              {side(r.dst, r.newer === 'dst')}
            </tr>
          ))}
        </tbody>
      </table>
      {rows.length > 50 && <div class="more">…ほか {rows.length - 50} 個</div>}
    </div>
  );
}
