import { describe, expect, it } from 'vitest';
import type { DirItem } from '../bridge/api';
import { exportRows, type FolderSizeShown } from './exportRows';
import { sortItems } from './listing';

const item = (name: string, extra: Partial<DirItem> = {}): DirItem => ({
  name,
  dir: false,
  size: 2048,
  mtime: 1_767_225_600.75,
  cloud: false,
  pinned: false,
  hidden: false,
  ...extra,
});

const none = { dirSizes: new Map<string, FolderSizeShown>(), target: () => undefined };

describe('export rows', () => {
  it('sends a file row with the texts the list shows', () => {
    expect(exportRows('C:\\作業', [item('報告書.docx')], none)).toEqual([
      {
        name: '報告書.docx',
        mtime: 1_767_225_600,
        type: 'Microsoft Word 文書',
        size: 2048,
        size_text: '2 KB',
        files: null,
        dirs: null,
        note: '',
        path: 'C:\\作業\\報告書.docx',
      },
    ]);
  });

  it('gives folders their worked-out size and counts, and nothing when none was worked out', () => {
    const dirSizes = new Map([['大きい', { text: '1.5 MB+', bytes: 1_572_864, files: 12, dirs: 3 }]]);
    const rows = exportRows(
      '/home/t',
      [item('大きい', { dir: true, size: null }), item('小さい', { dir: true, size: null })],
      {
        dirSizes,
        target: () => undefined,
      },
    );
    expect(rows.map((r) => [r.type, r.size, r.size_text, r.files, r.dirs])).toEqual([
      ['ファイル フォルダ', 1_572_864, '1.5 MB+', 12, 3],
      ['ファイル フォルダ', null, '', null, null],
    ]);
  });

  it.each([
    ['a shortcut with its target', item('共有.lnk'), 'C:\\共有', 'リンク先: C:\\共有'],
    ['a cloud-only file', item('見積.xlsx', { cloud: true }), undefined, 'クラウドのみ'],
    ['a pinned cloud file', item('見積.xlsx', { cloud: true, pinned: true }), undefined, '常にこのデバイスに保持'],
    ['a symbolic link', item('ln', { link: true, dir: true }), undefined, 'シンボリックリンク'],
    ['a dangling link', item('ln', { link: true, size: null }), undefined, 'リンク先が見つかりません'],
    ['a hidden cloud file', item('.x', { hidden: true, cloud: true }), undefined, 'クラウドのみ、隠し'],
  ])('notes %s', (_what, it_, target, note) => {
    expect(exportRows('/f', [it_], { ...none, target: () => target })[0].note).toBe(note);
  });

  it("writes a name that is not UTF-8 as the list reads it, with the list's note", () => {
    // "日本" in Shift_JIS: 93 FA 96 7B.
    const [r] = exportRows('/mnt/usb', [item('\uEF93\uEFFA\uEF96{.txt')], none);
    expect(r.name).toBe('日本.txt');
    expect(r.note).toContain('UTF-8 ではありません');
    expect(r.path).toBe(`/mnt/usb/${r.name}`);
  });

  it('keeps the order of the sorted list and leaves unknown dates and sizes empty', () => {
    const items = [
      item('b.txt', { size: 5 }),
      item('a.txt', { size: 900, mtime: null }),
      item('c', { dir: true, size: null }),
    ];
    const rows = exportRows('/f', sortItems(items, { key: 'size', desc: true }), none);
    expect(rows.map((r) => r.name)).toEqual(['c', 'a.txt', 'b.txt']);
    expect(rows[1].mtime).toBeNull();
  });
});
