// Colour schemes: what each of the six schemes looks like, how a custom
// background and bar colour become the page's colour variables, and which
// colour the window's title bar is asked to take. The program stores the
// choice and its history; the page paints itself from it. Pure functions.

import { str } from '../lib/read';

export const THEME_NAMES = ['white', 'kinari', 'gray', 'blue', 'green', 'custom'] as const;
export type ThemeName = (typeof THEME_NAMES)[number];

/** One scheme as the program stores it: the custom background ("" unless custom), the bar ("auto" or a colour) and the title bar ("auto", "off" or a colour). */
export interface Scheme {
  theme: ThemeName;
  bg: string;
  bar: string;
  title: string;
}

export const THEME_LABELS: Record<ThemeName, string> = {
  white: 'ホワイト',
  kinari: '生成り',
  gray: 'グレー',
  blue: 'ブルー',
  green: 'グリーン',
  custom: 'カスタム',
};

/** The background and bar colour each scheme starts from; custom starts from its own background. */
const BASES: Record<Exclude<ThemeName, 'custom'>, { bg: string; bar: string }> = {
  white: { bg: '#ffffff', bar: '#eef1f5' },
  kinari: { bg: '#fcf9f1', bar: '#ece4d1' },
  gray: { bg: '#f5f5f5', bar: '#dcdee1' },
  blue: { bg: '#f6f9fd', bar: '#d5e4f3' },
  green: { bg: '#f6faf4', bar: '#d6e8d0' },
};

export const DEFAULT_SCHEME: Scheme = { theme: 'white', bg: '', bar: 'auto', title: 'auto' };

const HEX = /^#[0-9a-fA-F]{6}$/;

export const isHex = (c: string): boolean => HEX.test(c);

export const isThemeName = (v: string): v is ThemeName => (THEME_NAMES as readonly string[]).includes(v);

/** "#RGB" and "RRGGBB" as typed by hand become "#rrggbb"; anything else gives "". */
export function normalHex(text: string): string {
  let t = text.trim().toLowerCase();
  if (!t.startsWith('#')) t = '#' + t;
  if (/^#[0-9a-f]{3}$/.test(t)) t = '#' + [...t.slice(1)].map((c) => c + c).join('');
  return isHex(t) ? t : '';
}

/** The scheme in the settings as read, with what the program would not store put right. */
export function schemeOf(settings: { theme?: unknown; bg?: unknown; bar?: unknown; title_color?: unknown }): Scheme {
  const theme = str(settings.theme).trim();
  const name: ThemeName = isThemeName(theme) ? theme : 'white';
  const bg = str(settings.bg).trim();
  const bar = str(settings.bar).trim();
  const title = str(settings.title_color).trim().toLowerCase();
  return {
    theme: name,
    bg: name === 'custom' && isHex(bg) ? bg.toLowerCase() : '',
    bar: isHex(bar) ? bar.toLowerCase() : 'auto',
    title: title === 'off' || isHex(title) ? title : 'auto',
  };
}

/** The program's history: arrays of four texts, newest first; malformed entries are skipped. */
export function toHistory(v: unknown): Scheme[] {
  if (!Array.isArray(v)) return [];
  const out: Scheme[] = [];
  for (const e of v) {
    if (!Array.isArray(e) || e.length < 4 || !isThemeName(str(e[0]))) continue;
    out.push(schemeOf({ theme: e[0], bg: e[1], bar: e[2], title_color: e[3] }));
  }
  return out;
}

export const sameScheme = (a: Scheme, b: Scheme): boolean =>
  a.theme === b.theme && a.bg === b.bg && a.bar === b.bar && a.title === b.title;

type Rgb = [number, number, number];

function rgbOf(hex: string): Rgb {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const hexOf = ([r, g, b]: Rgb): string =>
  '#' +
  [r, g, b]
    .map((x) =>
      Math.round(Math.min(255, Math.max(0, x)))
        .toString(16)
        .padStart(2, '0'),
    )
    .join('');

/** `a` moved towards `b` by the fraction t. */
export function mix(a: string, b: string, t: number): string {
  const x = rgbOf(a);
  const y = rgbOf(b);
  return hexOf([0, 1, 2].map((i) => x[i] + (y[i] - x[i]) * t) as Rgb);
}

/** The brightness the window uses to choose its title text: 140 and above takes black text. */
export function brightness(hex: string): number {
  const [r, g, b] = rgbOf(hex);
  return (299 * r + 587 * g + 114 * b) / 1000;
}

export const isLight = (hex: string): boolean => brightness(hex) >= 140;

/** The background and the bar in effect for a scheme. */
export function baseColours(s: Scheme): { bg: string; bar: string } {
  const base = s.theme === 'custom' ? null : BASES[s.theme];
  const bg = base ? base.bg : isHex(s.bg) ? s.bg : '#ffffff';
  const autoBar = base ? base.bar : isLight(bg) ? mix(bg, '#000000', 0.08) : mix(bg, '#ffffff', 0.12);
  return { bg, bar: isHex(s.bar) ? s.bar : autoBar };
}

/**
 * The page's colour variables for a scheme. White with an automatic bar is
 * the style sheet's own look and needs none; every other scheme overrides
 * the surfaces, and a dark background turns the text and the lines light.
 */
export function themeVars(s: Scheme): Record<string, string> {
  if (s.theme === 'white' && !isHex(s.bar)) return {};
  const { bg, bar } = baseColours(s);
  const vars: Record<string, string> = {};
  const light = isLight(bg);
  const ink = light ? '#000000' : '#ffffff';
  const paper = light ? '#ffffff' : '#000000';
  if (s.theme !== 'white') {
    Object.assign(vars, {
      '--content-bg': bg,
      '--pane-bg': mix(bg, bar, 0.25),
      '--toolbar-bg': mix(bg, bar, 0.15),
      '--status-bg': mix(bg, bar, 0.4),
      '--border': mix(bg, ink, light ? 0.11 : 0.2),
      '--border-strong': mix(bg, ink, light ? 0.2 : 0.32),
      '--field-bg': light ? mix(bg, paper, 0.6) : mix(bg, ink, 0.06),
      '--field-border': mix(bg, ink, light ? 0.18 : 0.3),
      '--menu-bg': light ? mix(bg, paper, 0.7) : mix(bg, ink, 0.08),
      '--btn-bg': light ? mix(bg, paper, 0.7) : mix(bg, ink, 0.1),
      '--btn-hover': mix(bg, ink, light ? 0.04 : 0.16),
      '--btn-active': mix(bg, ink, light ? 0.08 : 0.22),
      '--tab-active': mix(bg, bar, 0.15),
    });
    if (!light) {
      Object.assign(vars, {
        '--text': '#f1f1f1',
        '--text-dim': '#c4c7cc',
        '--text-faint': '#999ea6',
        '--hover': 'rgba(255, 255, 255, 0.07)',
        '--pressed': 'rgba(255, 255, 255, 0.13)',
        '--sel-bg': mix(bg, '#3b8eea', 0.45),
        '--sel-border': mix(bg, '#3b8eea', 0.7),
        '--sel-hover': mix(bg, '#3b8eea', 0.55),
        '--row-hover': mix(bg, '#3b8eea', 0.22),
        '--current-bg': mix(bg, '#3b8eea', 0.3),
        '--accent': '#4ca0ff',
        '--focus': '#4ca0ff',
      });
    }
  }
  const barLight = isLight(bar);
  Object.assign(vars, {
    '--chrome-bg': bar,
    '--chrome-text': barLight ? '#1b1b1b' : '#f4f4f4',
    '--chrome-text-dim': barLight ? '#4f545b' : '#d2d5da',
    '--chrome-hover': barLight ? 'rgba(255, 255, 255, 0.55)' : 'rgba(255, 255, 255, 0.14)',
    '--chrome-line': barLight ? mix(bar, '#000000', 0.2) : mix(bar, '#ffffff', 0.3),
  });
  return vars;
}

/** The colour the window's title bar is asked to take: the bar's own colour for "auto", none ("") for "off". */
export function titleColour(s: Scheme): string {
  if (s.title === 'off') return '';
  if (isHex(s.title)) return s.title;
  return baseColours(s).bar;
}

/** What the program is sent to store a scheme. */
export const toThemeArgs = (s: Scheme) => ({ theme: s.theme, bg: s.bg, bar: s.bar, title_color: s.title });

/** The colour a picker or the colour dialog answered, or "" when the user gave up. */
export const toColour = (v: unknown): string => normalHex(str(v)) || '';

/** A scheme with one colour changed: a background makes the scheme custom, so that the colour shows. */
export function withColour(s: Scheme, which: 'bg' | 'bar' | 'title', colour: string): Scheme {
  if (which === 'bg') return { ...s, theme: 'custom', bg: colour };
  return { ...s, [which]: colour };
}

/** A scheme whose background is dark, so that form controls and scroll bars follow. */
export const isDarkScheme = (s: Scheme): boolean => s.theme === 'custom' && !isLight(baseColours(s).bg);
