// The help screen's 問い合わせ tab: kind, subject, text and contact, pictures
// from files, from the clipboard or captured from the window or the whole
// screen, where the report goes (what the settings file allows), and 送信
// with its progress and the program's summary. The form's rules are in
// state/feedback.ts. What the user wrote stays while the help screen is
// closed and opened again; it is cleared only after a report went out.

import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText } from '../bridge/client';
import {
  addImages,
  addedNote,
  checkForm,
  formAfterSending,
  hasErrors,
  imagesTotal,
  initialForm,
  pastedName,
  refusalField,
  sizeText,
  switchKind,
  toCapture,
  toFeedbackInfo,
  toOutcome,
  toPayload,
  toPicked,
  toSendResult,
  type FeedbackForm,
  type FeedbackImage,
  type FeedbackInfo,
  type FormErrors,
  type SendResult,
} from '../state/feedback';
import {
  IconCheck,
  IconClose,
  IconFolder,
  IconImage,
  IconScreen,
  IconSend,
  IconSettings,
  IconWarning,
  IconWindowShot,
} from './icons';
import { useWindow } from './windowContext';

type Phase = { kind: 'idle' } | { kind: 'sending' } | { kind: 'done'; result: SendResult };
type Load = { kind: 'loading' } | { kind: 'ready'; info: FeedbackInfo } | { kind: 'failed'; message: string };

/** Time for the page to repaint without the help screen before the window is pictured. */
const PEEK_MS = 250;

function readAsDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(String(r.result));
    r.onerror = () => reject(r.error ?? new Error('読み込めません'));
    r.readAsDataURL(file);
  });
}

export function HelpFeedback(props: { shown: boolean; peek: (hidden: boolean) => void }) {
  const { api } = useWindow();
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  const [form, setForm] = useState<FeedbackForm | null>(null);
  const [errors, setErrors] = useState<FormErrors>({});
  const [phase, setPhase] = useState<Phase>({ kind: 'idle' });
  const [imageNote, setImageNote] = useState<{ text: string; tone: 'ok' | 'error' } | null>(null);
  const [busy, setBusy] = useState<'' | 'pick' | 'window' | 'screen'>('');
  const [configNote, setConfigNote] = useState('');
  const titleRef = useRef<HTMLInputElement>(null);
  const bodyRef = useRef<HTMLTextAreaElement>(null);
  const targetsRef = useRef<HTMLDivElement>(null);
  const resultRef = useRef<HTMLDivElement>(null);

  // The outcome may lie below the fold on a small screen.
  useEffect(() => {
    if (phase.kind !== 'idle') resultRef.current?.scrollIntoView({ block: 'nearest' });
  }, [phase.kind]);

  // The settings file is read afresh each time the tab is shown, so a
  // corrected feedback.ini takes effect without restarting.
  useEffect(() => {
    if (!props.shown) return;
    let live = true;
    void (async () => {
      try {
        const r = toFeedbackInfo(await api.fbInfo());
        if (!live) return;
        if (!r.ok) {
          setLoad({ kind: 'failed', message: r.message });
          return;
        }
        setLoad({ kind: 'ready', info: r.info });
        setForm((f) =>
          f ? { ...f, mail: f.mail && r.info.mailReady, teams: f.teams && r.info.teamsReady } : initialForm(r.info),
        );
      } catch (e) {
        if (live) setLoad({ kind: 'failed', message: errorText(e) });
      }
    })();
    return () => {
      live = false;
    };
  }, [props.shown]);

  if (load.kind === 'loading' || (load.kind === 'ready' && !form))
    return <div class="help-note">問い合わせの設定を読み込んでいます…</div>;
  if (load.kind === 'failed' || !form)
    return (
      <div class="help-note" role="alert">
        この環境では問い合わせを送れません。（{load.kind === 'failed' ? load.message : ''}）
      </div>
    );
  const info = load.info;
  const sending = phase.kind === 'sending';

  const change = (patch: Partial<FeedbackForm>, clear?: keyof FormErrors) => {
    setForm({ ...form, ...patch });
    if (clear && errors[clear]) setErrors({ ...errors, [clear]: undefined });
  };

  const takeImages = (more: FeedbackImage[], extraNote = '') => {
    setForm((f) => {
      if (!f) return f;
      const r = addImages(f.images, more);
      const note = [extraNote, addedNote(r)].filter(Boolean).join('\n');
      setImageNote(note ? { text: note, tone: 'error' } : null);
      return { ...f, images: r.images };
    });
  };

  const pick = async () => {
    setBusy('pick');
    try {
      const r = toPicked(await api.fbPickImages());
      if (!r.ok) setImageNote({ text: r.message || 'ファイルを選べません', tone: 'error' });
      else takeImages(r.images, r.message);
    } catch (e) {
      setImageNote({ text: errorText(e), tone: 'error' });
    } finally {
      setBusy('');
    }
  };

  // The window is pictured as the user sees it behind the help screen, so
  // the screen steps aside while the picture is taken.
  const capture = async (mode: 'window' | 'screen') => {
    setBusy(mode);
    props.peek(true);
    try {
      await new Promise((r) => window.setTimeout(r, PEEK_MS));
      const r = toCapture(await api.fbCapture(mode));
      if (r.ok) {
        takeImages([r.image]);
        setImageNote({ text: r.message, tone: 'ok' });
      } else setImageNote({ text: r.message, tone: 'error' });
    } catch (e) {
      setImageNote({ text: errorText(e), tone: 'error' });
    } finally {
      props.peek(false);
      setBusy('');
    }
  };

  const onPaste = (e: ClipboardEvent) => {
    const files = [...(e.clipboardData?.items ?? [])]
      .filter((it) => it.kind === 'file' && it.type.startsWith('image/'))
      .map((it) => it.getAsFile())
      .filter((f): f is File => !!f);
    if (!files.length) return;
    e.preventDefault();
    void (async () => {
      const now = new Date();
      const images: FeedbackImage[] = [];
      for (const f of files) {
        const data = await readAsDataUrl(f);
        images.push({ name: pastedName(now, f.type), mime: f.type, data, bytes: f.size });
      }
      takeImages(images);
    })();
  };

  const focusFirstError = (e: FormErrors) => {
    if (e.targets) targetsRef.current?.querySelector<HTMLInputElement>('input:not(:disabled)')?.focus();
    else if (e.title) titleRef.current?.focus();
    else if (e.body) bodyRef.current?.focus();
  };

  const send = async () => {
    if (sending) return;
    const e = checkForm(form);
    setErrors(e);
    if (hasErrors(e)) {
      focusFirstError(e);
      return;
    }
    setPhase({ kind: 'sending' });
    try {
      const result = toSendResult(await api.fbSend(toPayload(form)));
      const field = refusalField(result);
      if (field) {
        setErrors({ [field]: result.message });
        setPhase({ kind: 'idle' });
        focusFirstError({ [field]: result.message });
        return;
      }
      setPhase({ kind: 'done', result });
      if (result.ok) {
        setForm(formAfterSending(form, info));
        setImageNote(null);
      }
    } catch (err) {
      setPhase({ kind: 'done', result: toSendResult({ ok: false, message: errorText(err) }) });
    }
  };

  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey) && !e.isComposing) {
      e.preventDefault();
      void send();
    }
  };

  const reveal = async (call: () => Promise<unknown>) => {
    try {
      const r = toOutcome(await call(), '開けませんでした');
      setConfigNote(r.ok ? '' : r.message);
    } catch (e) {
      setConfigNote(errorText(e));
    }
  };

  const total = imagesTotal(form.images);
  const fieldError = (text: string | undefined, id: string): JSX.Element | null =>
    text ? (
      <div class="fb-error" id={id} role="alert">
        <IconWarning size={14} />
        {text}
      </div>
    ) : null;

  return (
    <div class="fb" onKeyDown={onKeyDown} onPaste={onPaste}>
      <div class="fb-form">
        <p class="fb-lead">
          困ったことや、ほしい機能を担当者に知らせます。バージョンや PC の情報は自動で添えられます。
        </p>

        <div class="fb-row">
          <span class="fb-label" id="fb-kind-label">
            種別
          </span>
          <div class="fb-kinds" role="radiogroup" aria-labelledby="fb-kind-label">
            {info.kinds.map((k) => (
              <button
                key={k}
                class="fb-kind"
                role="radio"
                aria-checked={form.kind === k}
                disabled={sending}
                onClick={() => setForm(switchKind(form, info, k))}
              >
                {k}
              </button>
            ))}
          </div>
        </div>

        <label class="fb-row">
          <span class="fb-label">対象機能</span>
          <input
            class="field-input"
            value={form.feature}
            placeholder="例: 検索、コピー、お気に入り（分かれば）"
            disabled={sending}
            onInput={(e) => change({ feature: e.currentTarget.value })}
          />
        </label>

        <div class="fb-row top">
          <label class="fb-label" for="fb-title">
            標題<span class="fb-required">*</span>
          </label>
          <div class="fb-field">
            <input
              id="fb-title"
              ref={titleRef}
              data-autofocus
              class={errors.title ? 'field-input invalid' : 'field-input'}
              value={form.title}
              placeholder="例: 共有フォルダに保存できない"
              maxLength={200}
              disabled={sending}
              aria-invalid={!!errors.title}
              aria-describedby={errors.title ? 'fb-title-error' : undefined}
              onInput={(e) => change({ title: e.currentTarget.value }, 'title')}
            />
            {fieldError(errors.title, 'fb-title-error')}
          </div>
        </div>

        <div class="fb-row top">
          <label class="fb-label" for="fb-body">
            本文<span class="fb-required">*</span>
          </label>
          <div class="fb-field">
            <textarea
              id="fb-body"
              ref={bodyRef}
              class={errors.body ? 'field-input fb-body invalid' : 'field-input fb-body'}
              value={form.body}
              rows={11}
              disabled={sending}
              aria-invalid={!!errors.body}
              aria-describedby={errors.body ? 'fb-body-error' : undefined}
              onInput={(e) => change({ body: e.currentTarget.value }, 'body')}
            />
            {fieldError(errors.body, 'fb-body-error')}
          </div>
        </div>

        <label class="fb-row">
          <span class="fb-label">連絡先</span>
          <input
            class="field-input"
            value={form.contact}
            placeholder="内線番号や席など、返事の届け先（任意）"
            disabled={sending}
            onInput={(e) => change({ contact: e.currentTarget.value })}
          />
        </label>

        <div class="fb-row top">
          <span class="fb-label">画像</span>
          <div class="fb-field">
            <div class="fb-image-actions">
              <button class="btn" disabled={sending || !!busy} onClick={() => void pick()}>
                <IconImage />
                ファイルから…
              </button>
              <button
                class="btn"
                disabled={sending || !!busy}
                title="ヘルプを一旦閉じて、このウィンドウを写します"
                onClick={() => void capture('window')}
              >
                <IconWindowShot />
                ウィンドウを取り込む
              </button>
              <button class="btn" disabled={sending || !!busy} onClick={() => void capture('screen')}>
                <IconScreen />
                画面全体を取り込む
              </button>
              {busy && <span class="spinner small" aria-label="取り込んでいます" />}
            </div>
            {form.images.length > 0 && (
              <ul class="fb-images" aria-label="添付する画像">
                {form.images.map((im, i) => (
                  <li class="fb-image" key={`${i}-${im.name}`}>
                    <img src={im.data} alt={im.name} />
                    <div class="fb-image-caption">
                      <span class="fb-image-name" title={im.name}>
                        {im.name}
                      </span>
                      <span class="fb-image-size">{sizeText(im.bytes)}</span>
                    </div>
                    <button
                      class="fb-image-remove"
                      title="外す"
                      aria-label={`${im.name} を外す`}
                      disabled={sending}
                      onClick={() => change({ images: form.images.filter((_, j) => j !== i) })}
                    >
                      <IconClose size={14} />
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <div class={total.over ? 'fb-hint error' : 'fb-hint'}>
              {total.over
                ? `合計 ${sizeText(total.bytes)}: 20 MB を超えた分はメールに付きません。`
                : form.images.length
                  ? `${form.images.length} 枚・合計 ${sizeText(total.bytes)}（画像はメールに添付されます）`
                  : 'Ctrl+V で画像を貼り付けることもできます。1 枚 8 MB、合計 20 MB まで。'}
            </div>
            {imageNote && (
              <div class={`fb-note ${imageNote.tone}`} role="status">
                {imageNote.text}
              </div>
            )}
          </div>
        </div>

        <div class="fb-row top">
          <span class="fb-label">送り先</span>
          <div class="fb-field">
            <div class="fb-targets" ref={targetsRef}>
              <label class={info.mailReady ? 'fb-target' : 'fb-target unavailable'}>
                <input
                  type="checkbox"
                  checked={form.mail}
                  disabled={sending || !info.mailReady}
                  onChange={(e) => change({ mail: e.currentTarget.checked }, 'targets')}
                />
                <span>
                  メール
                  <span class="fb-target-detail">
                    {info.mailReady ? `${info.mailMethodLabel}・宛先 ${info.mailTo}` : info.mailReason}
                  </span>
                </span>
              </label>
              <label class={info.teamsReady ? 'fb-target' : 'fb-target unavailable'}>
                <input
                  type="checkbox"
                  checked={form.teams}
                  disabled={sending || !info.teamsReady}
                  onChange={(e) => change({ teams: e.currentTarget.checked }, 'targets')}
                />
                <span>
                  Teams
                  <span class="fb-target-detail">
                    {info.teamsReady
                      ? `チャネルに投稿（${info.teamsHost || '設定の URL'}）`
                      : 'Teams の URL（teams_url）が未設定です'}
                  </span>
                </span>
              </label>
            </div>
            {fieldError(errors.targets, 'fb-targets-error')}
          </div>
        </div>

        <div class="fb-send-row">
          <button class="btn primary fb-send" disabled={sending} onClick={() => void send()}>
            <IconSend />
            送信
          </button>
          <span class="fb-hint">Ctrl+Enter でも送れます。送る前に控えが保存されます。</span>
        </div>

        {sending && (
          <div class="fb-result sending" role="status" ref={resultRef}>
            <span class="spinner small" />
            送信しています…（つながりにくいときは 30 秒ほどかかります）
          </div>
        )}
        {phase.kind === 'done' && (
          <div class={phase.result.ok ? 'fb-result ok' : 'fb-result error'} role="status" ref={resultRef}>
            <div class="fb-result-head">
              {phase.result.ok ? <IconCheck /> : <IconWarning />}
              {phase.result.ok ? '送りました' : '送れなかったものがあります'}
            </div>
            <div class="fb-result-text">{phase.result.message}</div>
            {phase.result.folder && (
              <button class="btn" onClick={() => void reveal(() => api.reveal(phase.result.folder))}>
                <IconFolder />
                控えのフォルダを開く
              </button>
            )}
          </div>
        )}

        <details class="fb-env">
          <summary>一緒に送る環境の情報</summary>
          <table>
            <tbody>
              {info.env.map((e) => (
                <tr key={e.name}>
                  <th>{e.name}</th>
                  <td>{e.value}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </details>

        <div class="fb-config">
          <span class="fb-config-state" title={info.config}>
            問い合わせの設定: {info.configState}
          </span>
          <button class="btn" onClick={() => void reveal(() => api.fbRevealConfig())}>
            <IconSettings />
            設定ファイルの場所
          </button>
          {info.saveDir && (
            <button class="btn" onClick={() => void reveal(() => api.reveal(info.saveDir))}>
              <IconFolder />
              控えの置き場所
            </button>
          )}
          {configNote && (
            <span class="fb-note error" role="status">
              {configNote}
            </span>
          )}
        </div>
      </div>
    </div>
  );
}
