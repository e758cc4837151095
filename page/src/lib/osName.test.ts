import { describe, expect, it } from 'vitest';
import { isForeignName, nameBytes, NOTE_SHIFT_JIS, NOTE_UNREADABLE, shownName } from './osName';

// The program sends byte 0x80 + n of a name that is not UTF-8 as U+EF80 + n.
const b = (byte: number) => String.fromCharCode(0xef00 + byte);

describe('the bytes of a name', () => {
  it.each([
    ['report.txt', [...'report.txt'].map((c) => c.charCodeAt(0))],
    [`${b(0x83)}e${b(0x83)}X`, [0x83, 0x65, 0x83, 0x58]],
    ['é', [0xc3, 0xa9]],
    [`😀${b(0xff)}`, [0xf0, 0x9f, 0x98, 0x80, 0xff]],
    [`${b(0x80)}${b(0xee)}${b(0xbe)}${b(0x80)}`, [0x80, 0xee, 0xbe, 0x80]],
  ])('%j', (name, bytes) => {
    expect([...nameBytes(name)]).toEqual(bytes);
  });
});

describe('how a name is shown', () => {
  it.each([
    // テスト.txt in Shift_JIS.
    [`${b(0x83)}e${b(0x83)}X${b(0x83)}g.txt`, 'テスト.txt', true],
    // 表 ends in 0x5C, the byte that is "\" on its own.
    [`${b(0x95)}\\.txt`, '表.txt', true],
    [`${b(0x8c)}${b(0xa9)}${b(0x90)}${b(0xcf)}${b(0x8f)}${b(0x91)}`, '見積書', true],
    // Half-width katakana are single bytes.
    [`${b(0xb1)}${b(0xdd)}${b(0xb9)}${b(0xb0)}${b(0xc4)}.csv`, 'ｱﾝｹｰﾄ.csv', true],
    // Latin-1 café: not Shift_JIS, so the byte is drawn as a replacement mark.
    [`caf${b(0xe9)}`, 'caf\uFFFD', false],
    // Byte 0x80 alone reads as a control character: no reading.
    [`a${b(0x80)}b`, 'a\uFFFDb', false],
    // UTF-8 text with a stray byte: the UTF-8 part stays, the byte is marked.
    [`資料${b(0x83)}`, '資料\uFFFD', false],
  ])('%j → %s', (name, text, readable) => {
    const shown = shownName(name);
    expect(isForeignName(name)).toBe(true);
    expect(shown).toEqual({ text, foreign: true, readable, note: readable ? NOTE_SHIFT_JIS : NOTE_UNREADABLE });
  });

  it.each(['見積書.xlsx', 'report (2).txt', '\uFFFD.txt', '\uEF7F\uF000'])('%j is UTF-8 and shown as it is', (name) => {
    expect(isForeignName(name)).toBe(false);
    expect(shownName(name)).toEqual({ text: name, foreign: false, readable: false, note: '' });
  });
});
