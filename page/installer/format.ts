// Small readers and formatters for what the program hands the page: the
// answers of its operations, the arguments of uiLog / uiProgress / uiStatus,
// and the option record sent with do_install.

import type { InstallOption } from './config';

export type LogKind = 'warn' | 'ok' | null;

export interface LogLine {
  id: number;
  text: string;
  kind: LogKind;
}

/** The most lines the log keeps; older ones drop off the top. */
export const LOG_LIMIT = 2000;

export function logKind(v: unknown): LogKind {
  return v === 'warn' || v === 'ok' ? v : null;
}

/** A line of text from the program: strings as they are, numbers and booleans spelt out, anything else empty. */
export function lineText(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' || typeof v === 'boolean') return String(v);
  return '';
}

/** Appends a line, keeping at most `limit` lines (the newest). */
export function appendLog(lines: readonly LogLine[], line: LogLine, limit = LOG_LIMIT): LogLine[] {
  const keep = Math.max(0, limit - 1);
  const head = lines.length > keep ? lines.slice(lines.length - keep) : lines;
  return limit > 0 ? [...head, line] : [];
}

/** A percentage 0..100 as a whole number; null for anything that is not a number. */
export function clampProgress(v: unknown): number | null {
  if (typeof v !== 'number' || Number.isNaN(v)) return null;
  if (v <= 0) return 0;
  if (v >= 100) return 100;
  return Math.round(v);
}

/** The ticked state of each option: what the user set, else the option's default. */
export function initialChecked(options: readonly InstallOption[]): Record<string, boolean> {
  return Object.fromEntries(options.map((o) => [o.key, o.default]));
}

/** The record do_install takes: exactly one boolean per option shown. */
export function buildOpts(
  options: readonly InstallOption[],
  checked: Readonly<Record<string, boolean>>,
): Record<string, boolean> {
  const out: Record<string, boolean> = {};
  for (const o of options) {
    const v = Object.prototype.hasOwnProperty.call(checked, o.key) ? checked[o.key] : undefined;
    out[o.key] = typeof v === 'boolean' ? v : o.default;
  }
  return out;
}

export interface Answer {
  ok: boolean;
  message: string;
  /** The installed program, for launch; '' when not given. */
  exe: string;
}

/**
 * An operation's answer. Only ok === true is success; a success or failure
 * without words gets the caller's wording.
 */
export function readAnswer(raw: unknown, okText: string, failText: string): Answer {
  const r = typeof raw === 'object' && raw !== null ? (raw as Record<string, unknown>) : {};
  const ok = r.ok === true;
  const message = typeof r.message === 'string' ? r.message.replace(/\r\n?/g, '\n').trim() : '';
  const exe = ok && typeof r.exe === 'string' && r.exe.trim() !== '' ? r.exe : '';
  return { ok, message: message || (ok ? okText : failText), exe };
}

/** The folder pick_dir chose, or null when the user cancelled (or the answer is unusable). */
export function readPicked(raw: unknown): string | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const r = raw as Record<string, unknown>;
  return r.ok === true && typeof r.dir === 'string' && r.dir !== '' ? r.dir : null;
}
