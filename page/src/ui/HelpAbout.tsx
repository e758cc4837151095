// The help screen's バージョン情報 tab: the program's own account of which
// build runs from where, with the settings and log files it uses, as a text
// the user can copy into a mail to whoever looks after the PCs. Asked for
// each time the tab is shown, so a settings file made meanwhile shows up.

import { useEffect, useState } from 'preact/hooks';
import { errorText } from '../bridge/client';
import { toAbout, toOutcome, type AboutRecord } from '../state/feedback';
import { IconCopy, IconFolder, IconHelp } from './icons';
import { useWindow } from './windowContext';

type Load = { kind: 'loading' } | { kind: 'shown'; about: AboutRecord } | { kind: 'failed'; message: string };

export function HelpAbout(props: { shown: boolean }) {
  const { api } = useWindow();
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  const [note, setNote] = useState<{ text: string; tone: 'ok' | 'error' } | null>(null);

  useEffect(() => {
    if (!props.shown) return;
    setNote(null);
    let live = true;
    void (async () => {
      try {
        const r = toAbout(await api.about());
        if (live) setLoad(r.ok ? { kind: 'shown', about: r.about } : { kind: 'failed', message: r.message });
      } catch (e) {
        if (live) setLoad({ kind: 'failed', message: errorText(e) });
      }
    })();
    return () => {
      live = false;
    };
  }, [props.shown]);

  const run = async (call: () => Promise<unknown>, done: string, failed: string) => {
    try {
      const r = toOutcome(await call(), failed);
      setNote(r.ok ? { text: done || r.message, tone: 'ok' } : { text: r.message, tone: 'error' });
    } catch (e) {
      setNote({ text: errorText(e), tone: 'error' });
    }
  };

  if (load.kind === 'loading') return <div class="help-note">バージョン情報を読み込んでいます…</div>;
  if (load.kind === 'failed')
    return (
      <div class="help-note" role="alert">
        バージョン情報を読めません。（{load.message}）
      </div>
    );
  const a = load.about;
  return (
    <div class="about">
      <div class="about-head">
        <div class="about-mark" aria-hidden="true">
          <IconHelp size={28} />
        </div>
        <div>
          <div class="about-name">{a.app}</div>
          <div class="about-version">バージョン {a.version}</div>
        </div>
      </div>
      <div class="about-actions">
        <button
          class="btn"
          onClick={() => void run(() => api.copyText(a.text), 'コピーしました', 'コピーできませんでした')}
        >
          <IconCopy />
          すべてコピー
        </button>
        {a.exeDir && (
          <button class="btn" onClick={() => void run(() => api.reveal(a.exeDir), '', '開けませんでした')}>
            <IconFolder />
            プログラムのフォルダ
          </button>
        )}
        {a.logPath && (
          <button class="btn" onClick={() => void run(() => api.reveal(a.logPath), '', '開けませんでした')}>
            <IconFolder />
            ログの場所
          </button>
        )}
        {note && (
          <span class={`about-note ${note.tone}`} role="status">
            {note.text}
          </span>
        )}
      </div>
      <pre class="about-text" tabIndex={0} aria-label="バージョン情報">
        {a.text}
      </pre>
    </div>
  );
}
