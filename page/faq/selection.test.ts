import { describe, expect, it } from 'vitest';
import {
  clickSelect,
  EMPTY_SELECTION,
  keepSelection,
  selectAll,
  stepSelect,
  type Modifiers,
  type Selection,
  type Step,
} from './selection';

const order = [10, 20, 30, 40, 50];
const sel = (ids: number[], anchor: number | null, cursor: number | null = anchor): Selection => ({
  ids,
  anchor,
  cursor,
});

describe('clickSelect', () => {
  it.each<[string, Selection, number, Modifiers, Selection]>([
    ['plain click picks one', sel([10, 20], 10, 20), 40, {}, sel([40], 40)],
    ['Ctrl adds', sel([20], 20), 40, { ctrl: true }, sel([20, 40], 40)],
    ['Ctrl adds in list order', sel([40], 40), 10, { ctrl: true }, sel([10, 40], 10)],
    ['Ctrl removes', sel([20, 30, 40], 20, 40), 30, { ctrl: true }, sel([20, 40], 30)],
    ['Ctrl removes the last one', sel([20], 20), 20, { ctrl: true }, sel([], 20)],
    ['Shift takes the run down', sel([20], 20), 40, { shift: true }, sel([20, 30, 40], 20, 40)],
    ['Shift takes the run up', sel([40], 40), 10, { shift: true }, sel([10, 20, 30, 40], 40, 10)],
    ['Shift again replaces the run', sel([20, 30, 40], 20, 40), 30, { shift: true }, sel([20, 30], 20, 30)],
    ['Shift with no anchor picks one', EMPTY_SELECTION, 30, { shift: true }, sel([30], 30)],
    ['Shift from a vanished anchor', sel([99], 99), 30, { shift: true }, sel([30], 30)],
    ['Ctrl+Shift adds the run', sel([10, 50], 30, 50), 40, { ctrl: true, shift: true }, sel([10, 30, 40, 50], 30, 40)],
    ['an id not shown changes nothing', sel([20], 20), 99, {}, sel([20], 20)],
  ])('%s', (_name, before, id, mods, want) => {
    expect(clickSelect(order, before, id, mods)).toEqual(want);
  });
});

describe('stepSelect', () => {
  it.each<[string, Selection, Step, boolean, Selection]>([
    ['down', sel([20], 20), 1, false, sel([30], 30)],
    ['up', sel([20], 20), -1, false, sel([10], 10)],
    ['stops at the top', sel([10], 10), -1, false, sel([10], 10)],
    ['stops at the bottom', sel([50], 50), 1, false, sel([50], 50)],
    ['down from nothing takes the first', EMPTY_SELECTION, 1, false, sel([10], 10)],
    ['up from nothing takes the last', EMPTY_SELECTION, -1, false, sel([50], 50)],
    ['Home', sel([30], 30), 'first', false, sel([10], 10)],
    ['End', sel([30], 30), 'last', false, sel([50], 50)],
    ['Shift+down grows the run', sel([20, 30], 20, 30), 1, true, sel([20, 30, 40], 20, 40)],
    ['Shift+up shrinks it', sel([20, 30], 20, 30), -1, true, sel([20], 20, 20)],
    ['Shift+End runs to the bottom', sel([30], 30), 'last', true, sel([30, 40, 50], 30, 50)],
    ['plain step after Ctrl picks leaves one', sel([10, 30], 30), 1, false, sel([40], 40)],
  ])('%s', (_name, before, step, shift, want) => {
    expect(stepSelect(order, before, step, shift)).toEqual(want);
  });

  it('an empty list has nothing to select', () => {
    expect(stepSelect([], sel([10], 10), 1)).toEqual(EMPTY_SELECTION);
  });
});

describe('selectAll', () => {
  it.each<[string, Selection, Selection]>([
    ['keeps the cursor', sel([30], 30), sel(order, 30, 30)],
    ['from nothing starts at the top', EMPTY_SELECTION, sel(order, 10, 10)],
  ])('%s', (_name, before, want) => {
    expect(selectAll(order, before)).toEqual(want);
  });
});

describe('keepSelection after reading the list again', () => {
  it.each<[string, number[], number[], Selection, number | null, Selection]>([
    ['first load selects the first', [], order, EMPTY_SELECTION, null, sel([10], 10)],
    ['entries still there stay selected', order, order, sel([20, 40], 20, 40), null, sel([20, 40], 20, 40)],
    ['a saved entry wins', order, order, sel([20, 40], 20, 40), 50, sel([50], 50)],
    ['a saved entry not shown does not', order, [10, 20], sel([20], 20), 50, sel([20], 20)],
    ['deleted ones drop out', order, [10, 30, 50], sel([20, 30], 20, 30), null, sel([30], 30)],
    ['after deleting, the next takes over', order, [10, 20, 50], sel([30, 40], 30, 40), null, sel([50], 50)],
    ['deleting the bottom goes up', order, [10, 20], sel([30, 40, 50], 30, 50), null, sel([20], 20)],
    ['a new filter starts at the top', [], [30, 40], sel([20], 20), null, sel([30], 30)],
    ['a new filter keeps what it still shows', [], [30, 40], sel([40], 40), null, sel([40], 40)],
    ['nothing left to show', order, [], sel([20], 20), null, EMPTY_SELECTION],
  ])('%s', (_name, before, after, current, prefer, want) => {
    expect(keepSelection(before, after, current, prefer)).toEqual(want);
  });
});
