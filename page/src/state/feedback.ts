// The help screen's about box and feedback form as the page sees them: the
// program's answers to about, fb_info, fb_pick_images, fb_capture and
// fb_send read into typed records (a missing or mistyped field falls back to
// a harmless value instead of breaking the form), and the pure pieces of the
// form: its first state, the body template that follows the kind while the
// user has not written anything of their own, the checks shown beside the
// fields, the pictures with their size limits and the report record sent.

import { bool, num, rec, str, strList } from '../lib/read';

/** The program's limits for pictures; larger ones are left out when the report is saved. */
export const IMAGE_MAX_BYTES = 8 * 1024 * 1024;
export const IMAGES_TOTAL_MAX_BYTES = 20 * 1024 * 1024;
/** The most pictures one report carries from the form (the file dialog takes 20 at a time too). */
export const IMAGES_MAX_COUNT = 20;

export interface EnvLine {
  name: string;
  value: string;
}

export interface FeedbackInfo {
  app: string;
  version: string;
  kinds: string[];
  templates: Record<string, string>;
  mailReady: boolean;
  mailReason: string;
  mailTo: string;
  mailCc: string;
  mailMethodLabel: string;
  teamsReady: boolean;
  teamsHost: string;
  sendMail: boolean;
  sendTeams: boolean;
  config: string;
  configState: string;
  saveDir: string;
  env: EnvLine[];
}

const DEFAULT_KINDS = ['問合せ', '要望', '不具合'];

export function toFeedbackInfo(v: unknown): { ok: true; info: FeedbackInfo } | { ok: false; message: string } {
  const r = rec(v);
  if (typeof r.error === 'string') return { ok: false, message: r.error };
  const kinds = strList(r.kinds);
  const templates: Record<string, string> = {};
  for (const [k, t] of Object.entries(rec(r.templates))) if (typeof t === 'string') templates[k] = t;
  const env = Array.isArray(r.env)
    ? r.env.map((e) => ({ name: str(rec(e).name), value: str(rec(e).value) })).filter((e) => e.name)
    : [];
  return {
    ok: true,
    info: {
      app: str(r.app),
      version: str(r.version),
      kinds: kinds.length ? kinds : DEFAULT_KINDS,
      templates,
      mailReady: bool(r.mail_ready),
      mailReason: str(r.mail_reason),
      mailTo: str(r.mail_to),
      mailCc: str(r.mail_cc),
      mailMethodLabel: str(r.mail_method_label),
      teamsReady: bool(r.teams_ready),
      teamsHost: str(r.teams_host),
      sendMail: bool(r.send_mail),
      sendTeams: bool(r.send_teams),
      config: str(r.config),
      configState: str(r.config_state),
      saveDir: str(r.save_dir),
      env,
    },
  };
}

/** A picture of the report, as the program answers it and takes it back. */
export interface FeedbackImage {
  name: string;
  mime: string;
  /** data:TYPE;base64,TEXT */
  data: string;
  /** Decoded size in bytes, for the limits. */
  bytes: number;
}

/** The size of the file a data URL (or bare Base64) holds, without decoding it. */
export function dataBytes(data: string): number {
  const comma = data.startsWith('data:') ? data.indexOf(',') : -1;
  const b64 = data.slice(comma + 1).replace(/[^A-Za-z0-9+/=]/g, '');
  const pad = b64.endsWith('==') ? 2 : b64.endsWith('=') ? 1 : 0;
  return Math.max(0, Math.floor((b64.length * 3) / 4) - pad);
}

function toImage(v: unknown): FeedbackImage | null {
  const r = rec(v);
  const data = str(r.data);
  if (!data) return null;
  return { name: str(r.name) || 'image.png', mime: str(r.mime) || 'image/png', data, bytes: dataBytes(data) };
}

export function toPicked(v: unknown): { ok: boolean; images: FeedbackImage[]; message: string } {
  const r = rec(v);
  const images = Array.isArray(r.images) ? r.images.map(toImage).filter((x): x is FeedbackImage => !!x) : [];
  return { ok: bool(r.ok), images, message: str(r.message) };
}

export type Capture =
  { ok: true; image: FeedbackImage; width: number; height: number; message: string } | { ok: false; message: string };

export function toCapture(v: unknown): Capture {
  const r = rec(v);
  const image = bool(r.ok) ? toImage(r) : null;
  if (!image) return { ok: false, message: str(r.message) || '画面を取り込めませんでした' };
  return { ok: true, image, width: num(r.width), height: num(r.height), message: str(r.message) };
}

/** Adds pictures to the list: those over the single limit or past the count are named as left out. */
export function addImages(
  list: FeedbackImage[],
  more: FeedbackImage[],
): { images: FeedbackImage[]; tooLarge: string[]; tooMany: string[] } {
  const images = [...list];
  const tooLarge: string[] = [];
  const tooMany: string[] = [];
  for (const im of more) {
    if (im.bytes > IMAGE_MAX_BYTES) tooLarge.push(im.name);
    else if (images.length >= IMAGES_MAX_COUNT) tooMany.push(im.name);
    else images.push(im);
  }
  return { images, tooLarge, tooMany };
}

/** What the user is told after adding pictures: "" when everything went in. */
export function addedNote(r: { tooLarge: string[]; tooMany: string[] }): string {
  const parts: string[] = [];
  if (r.tooLarge.length) parts.push(`大きすぎるので外しました（1 枚 8 MB まで）: ${r.tooLarge.join('、')}`);
  if (r.tooMany.length) parts.push(`画像は ${IMAGES_MAX_COUNT} 枚までです: ${r.tooMany.join('、')} は入れませんでした`);
  return parts.join('\n');
}

/** The sum of the pictures' sizes, and whether the program will leave some out for it. */
export function imagesTotal(images: FeedbackImage[]): { bytes: number; over: boolean } {
  const bytes = images.reduce((n, im) => n + im.bytes, 0);
  return { bytes, over: bytes > IMAGES_TOTAL_MAX_BYTES };
}

export function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.max(1, Math.round(bytes / 1024))} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

/** A picture name for something pasted from the clipboard, from the local time. */
export function pastedName(now: Date, mime: string): string {
  const p = (n: number) => String(n).padStart(2, '0');
  const ext = mime === 'image/jpeg' ? 'jpg' : (mime.split('/')[1] ?? 'png').replace(/[^a-z0-9]/g, '') || 'png';
  return `貼り付け_${now.getFullYear()}${p(now.getMonth() + 1)}${p(now.getDate())}_${p(now.getHours())}${p(
    now.getMinutes(),
  )}${p(now.getSeconds())}.${ext}`;
}

export interface FeedbackForm {
  kind: string;
  feature: string;
  title: string;
  body: string;
  contact: string;
  images: FeedbackImage[];
  mail: boolean;
  teams: boolean;
}

export function initialForm(info: FeedbackInfo): FeedbackForm {
  const kind = info.kinds[0] ?? '問合せ';
  return {
    kind,
    feature: '',
    title: '',
    body: info.templates[kind] ?? '',
    contact: '',
    images: [],
    mail: info.sendMail,
    teams: info.sendTeams,
  };
}

/**
 * Another kind: its template replaces the text while the text is still the
 * old kind's template (or empty), so nothing the user wrote is ever lost.
 */
export function switchKind(form: FeedbackForm, info: FeedbackInfo, kind: string): FeedbackForm {
  const untouched = form.body.trim() === '' || form.body === (info.templates[form.kind] ?? '');
  return { ...form, kind, body: untouched ? (info.templates[kind] ?? form.body) : form.body };
}

/** The form for the next report: what describes the sender and where it goes stays. */
export function formAfterSending(form: FeedbackForm, info: FeedbackInfo): FeedbackForm {
  return {
    ...initialForm(info),
    kind: form.kind,
    body: info.templates[form.kind] ?? '',
    contact: form.contact,
    mail: form.mail,
    teams: form.teams,
  };
}

export interface FormErrors {
  title?: string;
  body?: string;
  targets?: string;
}

/** The program's own checks, in its order, shown beside the fields before anything is sent. */
export function checkForm(form: FeedbackForm): FormErrors {
  const errors: FormErrors = {};
  if (!form.mail && !form.teams) errors.targets = '送り先が選ばれていません';
  if (!form.title.trim()) errors.title = '標題を入れてください';
  if (!form.body.trim()) errors.body = '本文を入れてください';
  return errors;
}

export const hasErrors = (e: FormErrors): boolean => !!(e.title || e.body || e.targets);

/** The report record; the contact goes at the end of the text, where the reader looks for it. */
export function toPayload(form: FeedbackForm): Record<string, unknown> {
  const contact = form.contact.trim();
  const body = contact ? `${form.body.replace(/\s+$/, '')}\n\n＜連絡先＞\n${contact}\n` : form.body;
  return {
    kind: form.kind,
    feature: form.feature.trim(),
    title: form.title.trim(),
    body,
    images: form.images.map((im) => ({ name: im.name, mime: im.mime, data: im.data })),
    targets: { mail: form.mail, teams: form.teams },
  };
}

export interface Delivery {
  ok: boolean;
  message: string;
}

export interface SendResult {
  ok: boolean;
  subject: string;
  folder: string;
  images: number;
  notes: string[];
  mail: Delivery | null;
  teams: Delivery | null;
  message: string;
}

function toDelivery(v: unknown): Delivery | null {
  if (!v || typeof v !== 'object') return null;
  const r = rec(v);
  return { ok: bool(r.ok), message: str(r.message) };
}

export function toSendResult(v: unknown): SendResult {
  const r = rec(v);
  return {
    ok: bool(r.ok),
    subject: str(r.subject),
    folder: str(r.folder),
    images: num(r.images),
    notes: strList(r.notes),
    mail: toDelivery(r.mail),
    teams: toDelivery(r.teams),
    message: str(r.message) || (bool(r.ok) ? '' : '送れませんでした'),
  };
}

/**
 * A refusal of one of the form's checks comes back with nothing but a
 * message: it belongs beside its field, like the page's own check.
 */
export function refusalField(r: SendResult): keyof FormErrors | null {
  if (r.ok || r.mail || r.teams || r.subject) return null;
  if (r.message === '送り先が選ばれていません') return 'targets';
  if (r.message === '標題を入れてください') return 'title';
  if (r.message === '本文を入れてください') return 'body';
  return null;
}

export interface AboutRecord {
  app: string;
  version: string;
  exe: string;
  exeDir: string;
  logPath: string;
  config: string;
  feedback: string;
  text: string;
}

export function toAbout(v: unknown): { ok: true; about: AboutRecord } | { ok: false; message: string } {
  const r = rec(v);
  if (typeof r.error === 'string' || typeof r.text !== 'string')
    return { ok: false, message: str(r.error) || 'バージョン情報を読めません' };
  return {
    ok: true,
    about: {
      app: str(r.app) || 'ゼルモ',
      version: str(r.version),
      exe: str(r.exe),
      exeDir: str(r.exe_dir),
      logPath: str(r.log_path),
      config: str(r.config),
      feedback: str(r.feedback),
      text: r.text,
    },
  };
}

/** {ok, message} answers of reveal, copy_text and fb_reveal_config. */
export function toOutcome(v: unknown, failed: string): { ok: boolean; message: string } {
  const r = rec(v);
  return { ok: bool(r.ok), message: str(r.message) || (bool(r.ok) ? '' : failed) };
}
