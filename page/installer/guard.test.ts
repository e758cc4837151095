import { describe, expect, it } from 'vitest';
import { blockedKey, type KeyLike } from './guard';

const key = (k: string, mods: Partial<KeyLike> = {}): KeyLike => ({
  key: k,
  ctrlKey: false,
  altKey: false,
  metaKey: false,
  shiftKey: false,
  ...mods,
});

describe('blockedKey', () => {
  it.each<[string, KeyLike, boolean, boolean]>([
    ['F5 reloads', key('F5'), false, true],
    ['Ctrl+R reloads', key('r', { ctrlKey: true }), false, true],
    ['Ctrl+Shift+R reloads', key('R', { ctrlKey: true, shiftKey: true }), false, true],
    ['Ctrl+R in the folder field too', key('r', { ctrlKey: true }), true, true],
    ['Ctrl+P prints', key('p', { ctrlKey: true }), false, true],
    ['Alt+Left goes back', key('ArrowLeft', { altKey: true }), false, true],
    ['Backspace outside a field goes back', key('Backspace'), false, true],
    ['Backspace in the field deletes', key('Backspace'), true, false],
    ['Enter installs', key('Enter'), false, false],
    ['Enter in the field installs', key('Enter'), true, false],
    ['Escape is left to the page', key('Escape'), false, false],
    ['Tab moves the focus', key('Tab'), false, false],
    ['Space ticks a box', key(' '), false, false],
    ['Ctrl+C copies', key('c', { ctrlKey: true }), false, false],
    ['Ctrl+A selects', key('a', { ctrlKey: true }), true, false],
    ['Ctrl+V pastes', key('v', { ctrlKey: true }), true, false],
    ['typing r is typing', key('r'), true, false],
    ['Left in the field moves the caret', key('ArrowLeft'), true, false],
  ])('%s', (_name, e, inField, want) => {
    expect(blockedKey(e, inField)).toBe(want);
  });
});
