// Orders a large list by string keys, in plain code-unit order, faster than
// Array.prototype.sort with a comparing function. Folders of many thousand
// files have names that share long beginnings ("IMG_2024…", "検査記録_0…");
// a comparing sort reads those shared characters again at every comparison,
// this one reads each position once per group of keys that still share it
// (three-way radix quicksort). Pure, synchronous, any thread.

const SMALL = 12;

// Code unit of key at d, or -1 past its end, so that a shorter key comes first.
const unitAt = (key: string, d: number): number => (d < key.length ? key.charCodeAt(d) : -1);

// a[d..] < b[d..] in code-unit order; the first d units are known equal.
function lessFrom(a: string, b: string, d: number): boolean {
  const n = Math.min(a.length, b.length);
  for (let i = d; i < n; i++) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(i);
    if (x !== y) return x < y;
  }
  return a.length < b.length;
}

function insertionSort(keys: readonly string[], at: Int32Array, lo: number, hi: number, d: number): void {
  for (let i = lo + 1; i < hi; i++) {
    const x = at[i];
    let j = i - 1;
    while (j >= lo && lessFrom(keys[x], keys[at[j]], d)) {
      at[j + 1] = at[j];
      j--;
    }
    at[j + 1] = x;
  }
}

// The ranges still to sort live on a stack of our own rather than the call
// stack: an unlucky run of pivots must not end in a stack overflow.
function sortAll(keys: readonly string[], at: Int32Array): void {
  const todo: number[] = [0, at.length, 0];
  while (todo.length > 0) {
    const d = todo.pop()!;
    const hi = todo.pop()!;
    const lo = todo.pop()!;
    if (hi - lo <= 1) continue;
    if (hi - lo <= SMALL) {
      insertionSort(keys, at, lo, hi, d);
      continue;
    }
    // The median of three units as the pivot keeps sorted input cheap.
    const a = unitAt(keys[at[lo]], d);
    const b = unitAt(keys[at[lo + ((hi - lo) >> 1)]], d);
    const c = unitAt(keys[at[hi - 1]], d);
    const pivot = a < b ? (b < c ? b : a < c ? c : a) : a < c ? a : b < c ? c : b;
    let lt = lo;
    let gt = hi - 1;
    let i = lo;
    while (i <= gt) {
      const v = unitAt(keys[at[i]], d);
      if (v < pivot) {
        const t = at[lt];
        at[lt++] = at[i];
        at[i++] = t;
      } else if (v > pivot) {
        const t = at[gt];
        at[gt--] = at[i];
        at[i] = t;
      } else i++;
    }
    todo.push(lo, lt, d, gt + 1, hi, d);
    // Keys that ended here are all equal; the others go on one unit further.
    if (pivot >= 0) todo.push(lt, gt + 1, d + 1);
  }
}

/** Positions of keys in code-unit order of the keys; equal keys in no particular order. */
export function orderByKeys(keys: readonly string[]): Int32Array {
  const at = new Int32Array(keys.length);
  for (let i = 0; i < at.length; i++) at[i] = i;
  sortAll(keys, at);
  return at;
}
