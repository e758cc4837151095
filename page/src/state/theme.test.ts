import { describe, expect, it } from 'vitest';
import {
  THEME_NAMES,
  brightness,
  isDarkScheme,
  normalHex,
  schemeOf,
  themeVars,
  titleColour,
  toHistory,
  withColour,
  type Scheme,
} from './theme';

const scheme = (p: Partial<Scheme>): Scheme => ({ theme: 'white', bg: '', bar: 'auto', title: 'auto', ...p });

describe('reading a scheme', () => {
  it.each([
    [{ theme: 'blue', bg: '#123456', bar: 'auto', title_color: 'auto' }, scheme({ theme: 'blue' })],
    [
      { theme: 'custom', bg: '#ABCDEF', bar: '#00FF00', title_color: '#112233' },
      scheme({ theme: 'custom', bg: '#abcdef', bar: '#00ff00', title: '#112233' }),
    ],
    [{ theme: 'pink', bg: '', bar: 'red', title_color: 'none' }, scheme({})],
    [{ theme: 'custom', bg: '#12345', bar: '', title_color: 'OFF' }, scheme({ theme: 'custom', title: 'off' })],
    [{}, scheme({})],
  ])('%j', (settings, want) => {
    expect(schemeOf(settings)).toEqual(want);
  });

  it('keeps well-formed history entries in order and skips the rest', () => {
    expect(
      toHistory([
        ['blue', '', 'auto', 'auto'],
        ['pink', '', 'auto', 'auto'],
        'x',
        ['custom', '#000000', '#ffffff', 'off'],
        ['white', ''],
      ]),
    ).toEqual([scheme({ theme: 'blue' }), scheme({ theme: 'custom', bg: '#000000', bar: '#ffffff', title: 'off' })]);
    expect(toHistory({})).toEqual([]);
  });
});

describe('hand-typed colours', () => {
  it.each([
    ['#ABCDEF', '#abcdef'],
    ['abcdef', '#abcdef'],
    [' #abc ', '#aabbcc'],
    ['#abcd', ''],
    ['red', ''],
    ['', ''],
  ])('%s → %s', (text, want) => {
    expect(normalHex(text)).toBe(want);
  });
});

describe('colours of the page', () => {
  it('leaves white with an automatic bar to the style sheet', () => {
    expect(themeVars(scheme({}))).toEqual({});
  });

  it('paints every scheme other than white, and the bar of white when one is chosen', () => {
    for (const theme of THEME_NAMES.filter((t) => t !== 'white')) {
      expect(themeVars(scheme({ theme }))['--content-bg']).toMatch(/^#[0-9a-f]{6}$/);
    }
    const white = themeVars(scheme({ bar: '#204060' }));
    expect(white['--chrome-bg']).toBe('#204060');
    expect(white['--content-bg']).toBeUndefined();
  });

  it('puts light text on a dark bar and dark text on a light one', () => {
    expect(themeVars(scheme({ bar: '#202020' }))['--chrome-text']).toBe('#f4f4f4');
    expect(themeVars(scheme({ bar: '#f0f0f0' }))['--chrome-text']).toBe('#1b1b1b');
  });

  it('turns the text light on a dark custom background', () => {
    const dark = scheme({ theme: 'custom', bg: '#1e1e1e' });
    expect(themeVars(dark)['--text']).toBe('#f1f1f1');
    expect(isDarkScheme(dark)).toBe(true);
    expect(themeVars(scheme({ theme: 'custom', bg: '#fafafa' }))['--text']).toBeUndefined();
  });

  it('gives a custom scheme without a background the white background', () => {
    expect(themeVars(scheme({ theme: 'custom' }))['--content-bg']).toBe('#ffffff');
  });
});

describe('the title bar', () => {
  it.each([
    [scheme({ title: 'off' }), ''],
    [scheme({ title: '#123456' }), '#123456'],
    [scheme({ bar: '#204060' }), '#204060'],
    [scheme({}), '#eef1f5'],
  ])('%j → %s', (s, want) => {
    expect(titleColour(s)).toBe(want);
  });

  it('uses the brightness edge the window uses for its text', () => {
    expect(brightness('#8c8c8c')).toBe(140);
    expect(brightness('#8b8b8b')).toBeLessThan(140);
  });
});

describe('changing one colour', () => {
  it('makes the scheme custom when the background changes and keeps the scheme otherwise', () => {
    expect(withColour(scheme({ theme: 'blue' }), 'bg', '#101010')).toEqual(scheme({ theme: 'custom', bg: '#101010' }));
    expect(withColour(scheme({ theme: 'blue' }), 'bar', '#101010')).toEqual(scheme({ theme: 'blue', bar: '#101010' }));
    expect(withColour(scheme({ theme: 'blue' }), 'title', '#101010')).toEqual(
      scheme({ theme: 'blue', title: '#101010' }),
    );
  });
});
