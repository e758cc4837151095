import { describe, expect, it } from 'vitest';
import { lnkFolderMode } from '../bridge/api';
import { isShortcut, shortcutPlan, wantsTarget } from './shortcutOpen';

describe('opening a shortcut', () => {
  it.each([
    ['app', 'C:\\共有', { kind: 'here', folder: 'C:\\共有' }],
    ['app', '', { kind: 'desktop' }],
    ['ask', 'C:\\共有', { kind: 'ask', folder: 'C:\\共有' }],
    ['ask', '', { kind: 'desktop' }],
    ['explorer', 'C:\\共有', { kind: 'desktop' }],
  ] as const)('%s with target %j', (mode, folder, plan) => {
    expect(shortcutPlan(mode, folder)).toEqual(plan);
  });

  it('asks the program only when the setting may open the folder here', () => {
    expect((['app', 'ask', 'explorer'] as const).map(wantsTarget)).toEqual([true, true, false]);
  });

  it('reads the setting as the program does, asking for anything unknown', () => {
    expect([' APP ', 'explorer', 'ask', '', 3, undefined].map(lnkFolderMode)).toEqual([
      'app',
      'explorer',
      'ask',
      'ask',
      'ask',
      'ask',
    ]);
  });

  it.each([
    ['共有.lnk', false, true],
    ['サイト.URL', false, true],
    ['共有フォルダ.desktop', false, true],
    ['app.txt', false, false],
    ['フォルダ.lnk', true, false],
  ])('%s is a shortcut file: %s', (name, dir, want) => {
    expect(isShortcut({ name, dir })).toBe(want);
  });
});
