import { describe, expect, it } from 'vitest';
import { launchEntries, openPlan, toolEntries, type LaunchEntries, type Picked } from './launch';

const file = (name: string): Picked => ({ name, dir: false });
const dir = (name: string): Picked => ({ name, dir: true });

describe('the open-with entries of a menu', () => {
  const tools = ['差分を見る', 'PDF に変換'];
  it.each<[string, Picked[], string, string[], Partial<LaunchEntries>]>([
    [
      'the empty area: folder entries only',
      [],
      '/home/u',
      tools,
      { open: false, editor: false, toolsEnabled: true, terminal: true, pilmo: true },
    ],
    ['one file', [file('a.txt')], '/home/u', tools, { open: true, editor: true, toolsEnabled: true }],
    ['only folders: no editor', [dir('資料'), dir('過去分')], '/home/u', tools, { open: true, editor: false }],
    [
      'files among folders: the editor takes the files',
      [dir('資料'), file('a.txt')],
      '/home/u',
      tools,
      { open: true, editor: true },
    ],
    [
      'no tools set up: the tools entry is left out',
      [file('a.txt')],
      '/home/u',
      [],
      { tools: null, toolsEnabled: true },
    ],
    [
      'no folder on screen: nothing to start',
      [],
      '',
      tools,
      { open: false, editor: false, toolsEnabled: false, terminal: false, pilmo: false },
    ],
  ])('%s', (_, picked, folder, t, want) => {
    expect(launchEntries({ picked, folder, tools: t })).toMatchObject(want);
  });

  it('runs tools by their place in the settings, names as written', () => {
    expect(toolEntries(['差分を見る', '  ', 'PDF に変換'])).toEqual([
      { index: 0, label: '差分を見る' },
      { index: 1, label: '（名前のないツール 2）' },
      { index: 2, label: 'PDF に変換' },
    ]);
  });
});

describe('what opening the picked rows does', () => {
  it.each([
    ['one folder is entered', [dir('資料')], { enter: '資料', tabs: [], files: [] }],
    ['one file is opened', [file('a.txt')], { enter: null, tabs: [], files: ['a.txt'] }],
    [
      'several folders open in tabs, files each with their program',
      [dir('x'), file('a.txt'), dir('y'), file('b.pdf')],
      { enter: null, tabs: ['x', 'y'], files: ['a.txt', 'b.pdf'] },
    ],
  ] as const)('%s', (_, picked, want) => {
    expect(openPlan(picked)).toEqual(want);
  });
});
