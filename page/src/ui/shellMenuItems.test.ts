import { describe, expect, it } from 'vitest';
import type { ShellItems } from '../bridge/api';
import type { MenuItem } from './Menu';
import { RELEASE_ENTRY_NOTE, shellMenuItems } from './shellMenuItems';
import type { ShellCommands } from './useShellCommands';

function commands(answer: ShellItems) {
  const calls: unknown[][] = [];
  const cmds: ShellCommands = {
    invoke: async (...a) => void calls.push(['invoke', ...a]),
    run: async (...a) => void calls.push(['run', ...a]),
    list: async (paths) => (calls.push(['list', paths]), answer),
  };
  return { cmds, calls };
}

const picked = { paths: ['/f/a.docx', '/f/資料'], files: ['/f/a.docx'] };

// A menu as its entries read: label, then marks for grey (-), submenu (>) and a note (!).
const shape = (items: MenuItem[]): unknown[] =>
  items.map((i) => {
    const mark = `${i.disabled ? '-' : ''}${i.note ? '!' : ''}`;
    return i.submenu ? [`${i.label}${mark} >`, shape(i.submenu)] : `${i.label}${mark}`;
  });

describe('shellMenuItems', () => {
  it('runs a configured entry by its position for the picked rows, and re-checks only a release', () => {
    const { cmds, calls } = commands({ ok: true, msg: '', items: [] });
    const items = shellMenuItems(['解除', 'PDF に変換'], [true], picked, cmds);
    expect(items.map((i) => i.label)).toEqual(['解除', 'PDF に変換', 'その他のメニュー']);
    expect(items[0].title).toBe(RELEASE_ENTRY_NOTE);
    expect(items[1].icon).toBeUndefined();
    items[1].action?.();
    items[0].action?.();
    expect(calls).toEqual([
      ['invoke', 1, 'PDF に変換', false, picked.paths, picked.files],
      ['invoke', 0, '解除', true, picked.paths, picked.files],
    ]);
  });

  it('asks for the whole menu when その他のメニュー opens, and draws it nested', async () => {
    const { cmds, calls } = commands({
      ok: true,
      msg: '',
      items: [
        { kind: 'E', path: '開く(&O)' },
        { kind: 'P', path: 'InfoCage FileShell' },
        { kind: 'E', path: 'InfoCage FileShell > 解除(&U)' },
        { kind: 'D', path: 'InfoCage FileShell > 暗号化(&E)' },
        { kind: 'P', path: '空の項目' },
      ],
    });
    const others = shellMenuItems([], [], picked, cmds)[0];
    expect(calls).toEqual([]);
    const sub = await others.loadSubmenu!();
    expect(shape(sub)).toEqual([
      '開く(O)',
      ['InfoCage FileShell >', ['解除(U)', '暗号化(E)-']],
      ['空の項目 >', ['（項目がありません）-!']],
    ]);
    sub[1].submenu![0].action?.();
    expect(calls).toEqual([
      ['list', picked.paths],
      ['run', 'InfoCage FileShell > 解除(&U)', '解除(U)', picked.paths, picked.files],
    ]);
  });

  it("shows why the menu could not be read in the submenu's place", async () => {
    const msg = '右クリックメニューを読めませんでした: アクセスが拒否されました。';
    const { cmds } = commands({ ok: false, msg, items: [] });
    const sub = await shellMenuItems([], [], picked, cmds)[0].loadSubmenu!();
    expect(shape(sub)).toEqual([`${msg}-!`]);
  });
});
