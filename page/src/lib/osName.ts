// File names that are not UTF-8, as the program hands them over. A name on a
// Linux disk may hold any bytes (archives made on Windows keep Shift_JIS);
// the program sends each byte that is not UTF-8 as one private-use character
// U+EF80–U+EFFF (byte 0x80 + n is U+EF80 + n) and takes the same text back,
// so the name itself always goes back to the program unchanged. Only what is
// drawn changes: the Shift_JIS reading when the bytes make one.

const FIRST = 0xef80;
const LAST = 0xefff;
const STAND_IN = /[\uEF80-\uEFFF]/;
const STAND_INS = /[\uEF80-\uEFFF]/g;

export const NOTE_SHIFT_JIS = 'この名前は UTF-8 ではありません（Windows の Shift_JIS として表示しています）';
export const NOTE_UNREADABLE = 'この名前は UTF-8 ではありません（読めない文字を � で表示しています）';

export interface ShownName {
  /** What the list draws and the rename field starts with. */
  text: string;
  /** The name is not UTF-8 on the disk. */
  foreign: boolean;
  /** `text` is a clean Shift_JIS reading of the bytes (false for UTF-8 names too). */
  readable: boolean;
  /** The tooltip of the mark; empty for UTF-8 names. */
  note: string;
}

/** True when the name holds bytes that are not UTF-8. */
export function isForeignName(name: string): boolean {
  return STAND_IN.test(name);
}

/** The name's bytes on the disk: a stand-in character is its byte, anything else its UTF-8. */
export function nameBytes(name: string): Uint8Array {
  const utf8 = new TextEncoder();
  const out: number[] = [];
  for (const ch of name) {
    const cp = ch.codePointAt(0) ?? 0;
    if (cp >= FIRST && cp <= LAST) out.push(cp - 0xef00);
    else for (const b of utf8.encode(ch)) out.push(b);
  }
  return Uint8Array.from(out);
}

let decoder: TextDecoder | null | undefined;

// Windows' code page 932 is what the web calls shift_jis. A browser without it
// draws the name with replacement marks instead.
function shiftJis(): TextDecoder | null {
  if (decoder === undefined) {
    try {
      decoder = new TextDecoder('shift_jis', { fatal: true });
    } catch {
      decoder = null;
    }
  }
  return decoder;
}

// Byte 0x80 decodes to a control character, which no Japanese name holds.
const CONTROL = /[\u0080-\u009f]/;

/** The Shift_JIS reading of the bytes, or null when they are not clean Shift_JIS. */
export function shiftJisReading(bytes: Uint8Array): string | null {
  const d = shiftJis();
  if (!d) return null;
  let text: string;
  try {
    text = d.decode(bytes);
  } catch {
    return null;
  }
  return CONTROL.test(text) ? null : text;
}

export function shownName(name: string): ShownName {
  if (!isForeignName(name)) return { text: name, foreign: false, readable: false, note: '' };
  const reading = shiftJisReading(nameBytes(name));
  if (reading !== null) return { text: reading, foreign: true, readable: true, note: NOTE_SHIFT_JIS };
  return { text: name.replace(STAND_INS, '\uFFFD'), foreign: true, readable: false, note: NOTE_UNREADABLE };
}
