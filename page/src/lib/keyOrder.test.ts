import { describe, expect, it } from 'vitest';
import { orderByKeys } from './keyOrder';

// A fixed stream of pseudo-random numbers, so that a failure repeats.
function numbers(seed: number) {
  let s = seed;
  return () => {
    s = (s * 1103515245 + 12345) % 2147483648;
    return s / 2147483648;
  };
}

function pick(next: () => number, n: number, make: (next: () => number, i: number) => string): string[] {
  return Array.from({ length: n }, (_, i) => make(next, i));
}

const ALPHABET = ['a', 'b', 'z', '0', '9', '_', ' ', 'あ', '検', '\uD83D\uDE00', '\uFFFF', '\u0000'];
const word = (next: () => number, len: number) =>
  Array.from({ length: len }, () => ALPHABET[Math.floor(next() * ALPHABET.length)]).join('');

describe('ordering by keys', () => {
  it.each<[string, string[]]>([
    ['nothing', []],
    ['one key', ['x']],
    ['empty keys among others', ['b', '', 'a', '', 'ab']],
    ['prefixes of each other', ['abc', 'ab', 'abcd', 'a', '', 'abc']],
    [
      'a long shared beginning',
      pick(numbers(1), 3000, (n) => `検査記録_${String(Math.floor(n() * 1e6)).padStart(6, '0')}.txt`),
    ],
    ['many equal keys', pick(numbers(2), 2000, (n) => String(Math.floor(n() * 5)))],
    ['already in order', Array.from({ length: 2000 }, (_, i) => `f${String(i).padStart(5, '0')}`)],
    ['in reverse order', Array.from({ length: 2000 }, (_, i) => `f${String(2000 - i).padStart(5, '0')}`)],
    ['any units, surrogates and NUL included', pick(numbers(3), 3000, (n) => word(n, Math.floor(n() * 8)))],
  ])('%s: the order of a plain sort', (_, keys) => {
    const order = orderByKeys(keys);
    expect([...order].sort((a, b) => a - b)).toEqual(keys.map((_, i) => i));
    expect([...order].map((i) => keys[i])).toEqual([...keys].sort());
  });
});
