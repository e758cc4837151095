import { describe, expect, it } from 'vitest';
import type { DirItem } from '../bridge/api';
import { EXT_CAP, FileIcons, iconSize, ITEM_CAP, needsOwnIcon, typeKey, type Timer } from './fileIcons';

const PNG = (tag: string) => `data:image/png;base64,${tag}`;

const item = (name: string, extra: Partial<DirItem> = {}): DirItem => ({
  name,
  dir: false,
  size: 10,
  mtime: 1_700_000_000,
  cloud: false,
  pinned: false,
  hidden: false,
  ...extra,
});

/** Answers every icon asked for, and records each call. */
function program(answer?: (name: string) => unknown) {
  const calls: { method: string; args: unknown[] }[] = [];
  return {
    calls,
    extIcons: async (exts: string[], size: number) => {
      calls.push({ method: 'ext_icons', args: [exts, size] });
      return Object.fromEntries(exts.map((e) => [e, PNG(`type-${e}`)]));
    },
    lnkIcons: async (folder: string, names: string[], size: number) => {
      calls.push({ method: 'lnk_icons', args: [folder, names, size] });
      return Object.fromEntries(names.map((n) => [n, answer ? answer(n) : { t: '', d: false, img: PNG(`own-${n}`) }]));
    },
  };
}

/** A clock moved by hand, standing in for the browser's timers. */
function manualTimer() {
  let now = 0;
  let seq = 0;
  const due = new Map<number, { at: number; fn: () => void }>();
  const timer: Timer = {
    set: (fn, ms) => {
      due.set(++seq, { at: now + ms, fn });
      return seq;
    },
    clear: (h) => due.delete(h as number),
  };
  const advance = (ms: number) => {
    now += ms;
    for (const [h, d] of [...due]) {
      if (d.at <= now) {
        due.delete(h);
        d.fn();
      }
    }
  };
  return { timer, advance };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

describe('which rows need an icon of their own', () => {
  it.each([
    ['見積書.lnk', {}, true],
    ['社内ポータル.URL', {}, true],
    ['editor.desktop', {}, true],
    ['setup.exe', {}, true],
    ['app.ico', {}, true],
    ['Tool-x86_64.AppImage', {}, true],
    ['写真.JPG', {}, true],
    ['logo.png', {}, true],
    ['作業フォルダ', { link: true, dir: true }, true],
    ['切れたリンク', { link: true, size: null }, true],
    ['報告書.docx', {}, false],
    ['README', {}, false],
    ['画像.png', { dir: true }, false],
  ])('%s', (name, extra, want) => {
    expect(needsOwnIcon(item(name, extra))).toBe(want);
  });

  it('keys type icons by folder mark and lower-case extension', () => {
    expect([item('a.TXT'), item('b', { dir: true }), item('Makefile'), item('.bashrc')].map(typeKey)).toEqual([
      'txt',
      '/',
      '',
      '',
    ]);
  });

  it('asks for large icons on scaled screens', () => {
    expect([1, 1.25, 1.5, 2].map(iconSize)).toEqual([32, 32, 64, 64]);
  });
});

describe('type icons', () => {
  it('asks each extension once for the life of the page, whatever the rows', async () => {
    const p = program();
    const icons = new FileIcons(p, 32);
    await icons.loadTypes([item('a.txt'), item('b.TXT'), item('c', { dir: true }), item('d')]);
    await icons.loadTypes([item('e.txt'), item('f.xlsx')]);
    expect(p.calls).toEqual([
      { method: 'ext_icons', args: [['txt', '/', ''], 32] },
      { method: 'ext_icons', args: [['xlsx'], 32] },
    ]);
    expect(icons.iconFor('/x', item('z.TXT'))).toBe(PNG('type-txt'));
    expect(icons.iconFor('/x', item('sub', { dir: true }))).toBe(PNG('type-/'));
  });

  it(`splits many extensions into calls of at most ${EXT_CAP}`, async () => {
    const p = program();
    const icons = new FileIcons(p, 64);
    const rows = Array.from({ length: EXT_CAP * 2 + 5 }, (_, i) => item(`f.e${i}`));
    await icons.loadTypes(rows);
    expect(p.calls.map((c) => (c.args[0] as string[]).length)).toEqual([EXT_CAP, EXT_CAP, 5]);
    expect(p.calls.every((c) => c.args[1] === 64)).toBe(true);
    expect(icons.typeIcon(`e${EXT_CAP * 2 + 4}`)).toBe(PNG(`type-e${EXT_CAP * 2 + 4}`));
  });

  it('keeps the drawn icon when the program has none or fails, and does not ask again', async () => {
    let fail = false;
    const p = program();
    const calls: IconCallsLike = {
      extIcons: async (exts, size) => {
        if (fail) throw new Error('unknown_method');
        const a = (await p.extIcons(exts, size)) as Record<string, string>;
        return { ...a, xyz: '', bad: 'not an image' };
      },
      lnkIcons: p.lnkIcons,
    };
    const icons = new FileIcons(calls, 32);
    await icons.loadTypes([item('a.xyz'), item('b.bad')]);
    fail = true;
    await icons.loadTypes([item('c.pdf')]);
    await icons.loadTypes([item('c.pdf'), item('a.xyz')]);
    expect(['xyz', 'bad', 'pdf'].map((k) => icons.typeIcon(k))).toEqual(['', '', '']);
    expect(p.calls).toHaveLength(1);
  });
});

type IconCallsLike = ConstructorParameters<typeof FileIcons>[0];

describe('item icons', () => {
  it('asks only for rows needing their own icon, once per folder, name and modification time', async () => {
    const p = program((n) =>
      n === '共有.lnk' ? { t: '\\\\nas\\共有', d: true, img: PNG('lnk') } : { t: 'ignored', d: true, img: PNG(n) },
    );
    const icons = new FileIcons(p, 32);
    const rows = [item('共有.lnk'), item('報告書.docx'), item('写真.jpg')];
    await icons.loadItems('C:\\作業', rows);
    await icons.loadItems('C:\\作業', rows);
    expect(p.calls).toEqual([{ method: 'lnk_icons', args: ['C:\\作業', ['共有.lnk', '写真.jpg'], 32] }]);
    expect(icons.itemIcon('C:\\作業', rows[0])).toEqual({
      img: PNG('lnk'),
      target: '\\\\nas\\共有',
      targetIsDir: true,
    });
    // The same name in another folder, or changed since, is another item.
    await icons.loadItems('C:\\別', [rows[0]]);
    await icons.loadItems('C:\\作業', [item('共有.lnk', { mtime: 1_800_000_000 })]);
    expect(p.calls.map((c) => c.args.slice(0, 2))).toEqual([
      ['C:\\作業', ['共有.lnk', '写真.jpg']],
      ['C:\\別', ['共有.lnk']],
      ['C:\\作業', ['共有.lnk']],
    ]);
  });

  it('draws the own icon over the type icon, and the type icon when the own one is ""', async () => {
    const p = program((n) => ({ t: '', d: false, img: n === 'app.exe' ? PNG('app') : '' }));
    const icons = new FileIcons(p, 32);
    await icons.loadTypes([item('app.exe'), item('tool.exe')]);
    await icons.loadItems('/f', [item('app.exe'), item('tool.exe')]);
    expect(icons.iconFor('/f', item('app.exe'))).toBe(PNG('app'));
    expect(icons.iconFor('/f', item('tool.exe'))).toBe(PNG('type-exe'));
    // A target without the folder mark, or a folder mark without a target, is no folder.
    expect(icons.itemIcon('/f', item('app.exe'))?.targetIsDir).toBe(false);
  });

  it(`splits the rows into calls of at most ${ITEM_CAP} names`, async () => {
    const p = program();
    const icons = new FileIcons(p, 32);
    const rows = Array.from({ length: ITEM_CAP + 1 }, (_, i) => item(`link${i}.lnk`));
    await icons.loadItems('/many', rows);
    expect(p.calls.map((c) => (c.args[1] as string[]).length)).toEqual([ITEM_CAP, 1]);
  });

  it('does not ask again after a failed call', async () => {
    let n = 0;
    const icons = new FileIcons(
      {
        extIcons: async () => ({}),
        lnkIcons: async () => {
          n++;
          throw new Error('failed');
        },
      },
      32,
    );
    await icons.loadItems('/f', [item('a.lnk')]);
    await icons.loadItems('/f', [item('a.lnk')]);
    expect(n).toBe(1);
    expect(icons.iconFor('/f', item('a.lnk'))).toBe('');
  });
});

describe('asking while the list scrolls', () => {
  it('asks only for the rows where scrolling stopped', async () => {
    const p = program();
    const clock = manualTimer();
    const icons = new FileIcons(p, 32, clock.timer);
    let told = 0;
    icons.subscribe(() => told++);
    const page = (from: number) => Array.from({ length: 30 }, (_, i) => item(`pic${from + i}.png`));
    icons.request('/big', page(0));
    clock.advance(50);
    icons.request('/big', page(1000));
    clock.advance(50);
    icons.request('/big', page(5000));
    clock.advance(1000);
    await settle();
    expect(p.calls).toHaveLength(1);
    expect((p.calls[0].args[1] as string[])[0]).toBe('pic5000.png');
    expect(told).toBe(1);
    expect(icons.iconFor('/big', item('pic5001.png'))).toBe(PNG('own-pic5001.png'));
  });

  it('drops the pending ask when the rows in view need no icons of their own', async () => {
    const p = program();
    const clock = manualTimer();
    const icons = new FileIcons(p, 32, clock.timer);
    icons.request('/f', [item('a.lnk')]);
    icons.request('/g', [item('plain.txt')]);
    clock.advance(1000);
    await settle();
    expect(p.calls).toEqual([]);
  });
});
