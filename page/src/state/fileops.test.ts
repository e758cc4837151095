import { describe, expect, it, vi } from 'vitest';
import { NO_TRASH_ANSWER } from '../bridge/api';
import {
  cutNamesIn,
  deletedMessage,
  deleteQuestion,
  noTrashQuestion,
  permanentQuestion,
  runDelete,
  runPermanentDelete,
  type DeleteApi,
  nameProblem,
  newFolderName,
  pasteMessage,
  withOverwriteNote,
  cancelledMessage,
  type PasteResult,
  runPaste,
  stemRange,
  toFolderSize,
  type InternalClipboard,
  type PasteApi,
  type SameName,
} from './fileops';

describe('the name of a new folder', () => {
  it.each([
    [[], false, '新しいフォルダ'],
    [['資料', 'メモ.txt'], false, '新しいフォルダ'],
    [['新しいフォルダ'], false, '新しいフォルダ (2)'],
    [['新しいフォルダ', '新しいフォルダ (2)', '新しいフォルダ (3)'], false, '新しいフォルダ (4)'],
    [['新しいフォルダ', '新しいフォルダ (3)'], false, '新しいフォルダ (2)'],
    [['新しいフォルダ (2)'], false, '新しいフォルダ'],
    [['新しいフォルダ', '新しいフォルダ (2)'], true, '新しいフォルダ (3)'],
  ] as const)('among %j (Windows: %s) is %s', (existing, win, want) => {
    expect(newFolderName(existing, win)).toBe(want);
  });

  it('treats names that differ only in case as taken on Windows only', () => {
    expect(newFolderName(['new'], true, 'NEW')).toBe('NEW (2)');
    expect(newFolderName(['new'], false, 'NEW')).toBe('NEW');
  });
});

describe('what the rename field selects first', () => {
  it.each([
    ['見積書.xlsx', false, [0, 3]],
    ['archive.tar.gz', false, [0, 11]],
    ['README', false, [0, 6]],
    ['.bashrc', false, [0, 7]],
    ['末尾.', false, [0, 2]],
    ['資料.2026', true, [0, 7]],
  ] as const)('%s (folder: %s) → %j', (name, dir, want) => {
    expect(stemRange(name, dir)).toEqual(want);
  });
});

describe('names that cannot be used', () => {
  it.each([
    ['', false, true],
    ['  ', false, true],
    ['..', false, true],
    ['a/b', false, true],
    ['a:b', false, false],
    ['a:b', true, true],
    ['what?', true, true],
    ['報告書 (最終).docx', true, false],
  ])('%j on Windows=%s refused: %s', (name, win, refused) => {
    expect(nameProblem(name, win) !== null).toBe(refused);
  });
});

it.each([
  [['報告書.docx'], '「報告書.docx」をごみ箱に移動しますか？'],
  [['a', 'b', 'c'], '3 個の項目をごみ箱に移動しますか？'],
])('asks before deleting %j', (names, q) => {
  expect(deleteQuestion(names)).toBe(q);
});

describe('deleting', () => {
  function deleteApi(trashAnswer: string, removeAnswer = '') {
    return {
      delete: vi.fn(async () => trashAnswer),
      deletePermanently: vi.fn(async () => removeAnswer),
    } satisfies DeleteApi;
  }
  const paths = ['/mnt/ram/a.txt', '/mnt/ram/b'];
  const partial = `${NO_TRASH_ANSWER}\nごみ箱へ送った項目：a.txt\n送れなかった項目：b`;

  it.each([
    ['all went to the Trash: nothing more is asked', '', null, false, { kind: 'done', permanently: false }],
    ['no Trash here, the user deletes for good', NO_TRASH_ANSWER, true, true, { kind: 'done', permanently: true }],
    ['no Trash here, the user keeps the items', NO_TRASH_ANSWER, false, false, { kind: 'kept' }],
    [
      'another failure is only reported',
      'ごみ箱へ送れませんでした（アクセスが拒否されました）',
      null,
      false,
      {
        kind: 'failed',
        title: 'ごみ箱に移動できませんでした',
        message: 'ごみ箱へ送れませんでした（アクセスが拒否されました）',
      },
    ],
    // Some items are in the Trash already: deleting "the rest" for good is not what was asked.
    [
      'a part-way delete is only reported',
      partial,
      null,
      false,
      { kind: 'failed', title: 'ごみ箱に移動できませんでした', message: partial },
    ],
  ] as const)('%s', async (_l, answer, choice, removes, want) => {
    const api = deleteApi(answer);
    const ask = vi.fn(async () => choice === true);
    expect(await runDelete(api, [...paths], ask)).toEqual(want);
    expect(api.delete).toHaveBeenCalledWith(paths);
    expect(ask).toHaveBeenCalledTimes(choice === null ? 0 : 1);
    if (removes) expect(api.deletePermanently).toHaveBeenCalledWith(paths);
    else expect(api.deletePermanently).not.toHaveBeenCalled();
  });

  it('reports what deleting for good could not do', async () => {
    const api = deleteApi(NO_TRASH_ANSWER, '削除できませんでした（アクセスが拒否されました）');
    expect(await runDelete(api, [...paths], async () => true)).toEqual({
      kind: 'failed',
      title: '削除できませんでした',
      message: '削除できませんでした（アクセスが拒否されました）',
    });
  });

  it('Shift+Delete asks before anything is sent and never touches the Trash', async () => {
    for (const yes of [false, true]) {
      const api = deleteApi('');
      const out = await runPermanentDelete(api, [...paths], async () => yes);
      expect(out).toEqual(yes ? { kind: 'done', permanently: true } : { kind: 'kept' });
      expect(api.deletePermanently).toHaveBeenCalledTimes(yes ? 1 : 0);
      expect(api.delete).not.toHaveBeenCalled();
    }
  });

  it.each([
    [
      ['報告書.docx'],
      '「報告書.docx」を完全に削除しますか？\n削除すると元に戻せません。',
      'この場所にはごみ箱がないため、「報告書.docx」をごみ箱に移動できません。\n代わりに完全に削除しますか？ 削除すると元に戻せません。',
      '「報告書.docx」を完全に削除しました',
    ],
    [
      ['a', 'b', 'c'],
      '3 個の項目を完全に削除しますか？\n削除すると元に戻せません。',
      'この場所にはごみ箱がないため、3 個の項目をごみ箱に移動できません。\n代わりに完全に削除しますか？ 削除すると元に戻せません。',
      '3 個の項目を完全に削除しました',
    ],
  ])('names %j in the questions and the report', (names, forGood, noTrash, done) => {
    expect(permanentQuestion(names)).toBe(forGood);
    expect(noTrashQuestion(names)).toBe(noTrash);
    expect(deletedMessage(names, true)).toBe(done);
  });
});

describe('pasting', () => {
  function fakeApi(clashes: string[], result = { done: 2, errors: [] as string[] }) {
    const api = {
      pasteConflicts: vi.fn(async () => clashes),
      paste: vi.fn(async () => result),
    } satisfies PasteApi;
    return api;
  }
  const copy: InternalClipboard = { mode: 'copy', paths: ['/src/a.txt', '/src/b'] };
  const cut: InternalClipboard = { mode: 'move', paths: ['/src/a.txt', '/other/b'] };

  it.each([
    ['no clashes: nothing is asked, names get numbers if needed', [], null, 'rename'],
    ['clashes, numbered copies chosen', ['a.txt'], 'rename', 'rename'],
    ['clashes, overwrite chosen', ['a.txt'], 'overwrite', 'overwrite'],
  ] as const)('%s', async (_l, clashes, choice, same) => {
    const api = fakeApi([...clashes]);
    const ask = vi.fn(async () => choice as SameName | null);
    const out = await runPaste(api, copy, '/dest', ask);
    expect(ask).toHaveBeenCalledTimes(clashes.length ? 1 : 0);
    if (clashes.length) expect(ask).toHaveBeenCalledWith(clashes);
    expect(api.pasteConflicts).toHaveBeenCalledWith(copy.paths, '/dest', 'copy');
    expect(api.paste).toHaveBeenCalledWith(copy.paths, '/dest', 'copy', same);
    expect(out.kind).toBe('done');
  });

  it('does not paste when the clash dialog is cancelled, and keeps the clipboard', async () => {
    const api = fakeApi(['a.txt']);
    const out = await runPaste(api, cut, '/dest', async () => null);
    expect(api.paste).not.toHaveBeenCalled();
    expect(out).toEqual({ kind: 'cancelled', clipboard: cut });
  });

  it('uses up a cut once pasted and names the folders it came from for refreshing', async () => {
    const out = await runPaste(fakeApi([]), cut, '/dest', async () => 'rename');
    expect(out.kind === 'done' && out.clipboard).toBeNull();
    expect(out.kind === 'done' && out.sources).toEqual(['/src', '/other']);
  });

  it('keeps a copy for the next paste', async () => {
    const out = await runPaste(fakeApi([]), copy, '/dest', async () => 'rename');
    expect(out.kind === 'done' && out.clipboard).toBe(copy);
    expect(out.kind === 'done' && out.sources).toEqual([]);
  });

  it('moves with mode "move"', async () => {
    const api = fakeApi([]);
    await runPaste(api, cut, '/dest', async () => 'rename');
    expect(api.paste).toHaveBeenCalledWith(cut.paths, '/dest', 'move', 'rename');
  });

  it.each([
    [{ done: 3, errors: [] }, 'ok', /^3 個の項目を貼り付けました$/],
    [
      { done: 1, errors: ['b: アクセスが拒否されました'] },
      'error',
      /1 個の項目を貼り付けました[\s\S]*b: アクセスが拒否されました/,
    ],
    [{ done: 0, errors: ['x: 見つかりません'] }, 'error', /^貼り付けられませんでした：\nx: 見つかりません$/],
  ] as const)('reports %j', (r, tone, text) => {
    const m = pasteMessage({ done: r.done, errors: [...r.errors] });
    expect(m.tone).toBe(tone);
    expect(m.text).toMatch(text);
  });

  it.each([
    [
      'an overwrite that stopped',
      'overwrite',
      { done: 1, errors: [], cancelled: true },
      'ok',
      /（置き換え前の項目はごみ箱にあります）$/,
    ],
    [
      'an overwrite that failed',
      'overwrite',
      { done: 0, errors: ['a: ディスクがいっぱいです'] },
      'error',
      /ディスクがいっぱいです\n\n置き換え前の項目はごみ箱にあります。/,
    ],
    ['an overwrite that finished', 'overwrite', { done: 2, errors: [] }, 'ok', /^2 個の項目を貼り付けました$/],
    [
      'numbered copies that stopped',
      'rename',
      { done: 1, errors: [], cancelled: true },
      'ok',
      /^貼り付けを中止しました（1 個の項目は貼り付け済みです）$/,
    ],
  ] as const)('says where replaced items went after %s', (_l, same, r, tone, text) => {
    const result: PasteResult = { ...r, errors: [...r.errors] };
    const base =
      result.cancelled && result.errors.length === 0
        ? { text: cancelledMessage('貼り付け', result.done), tone: 'ok' as const }
        : pasteMessage(result);
    const m = withOverwriteNote(base, same, result);
    expect(m.tone).toBe(tone);
    expect(m.text).toMatch(text);
  });

  it('shows the cut entries of the folder on screen only', () => {
    const clip: InternalClipboard = { mode: 'move', paths: ['/a/x', '/a/y', '/b/z'] };
    expect([...cutNamesIn(clip, '/a')]).toEqual(['x', 'y']);
    expect([...cutNamesIn({ ...clip, mode: 'copy' }, '/a')]).toEqual([]);
    expect([...cutNamesIn(null, '/a')]).toEqual([]);
  });

  it('matches Windows folders regardless of case', () => {
    const clip: InternalClipboard = { mode: 'move', paths: ['C:\\Data\\売上.xlsx'] };
    expect([...cutNamesIn(clip, 'c:\\data')]).toEqual(['売上.xlsx']);
  });
});

describe('folder size answers', () => {
  it('reads a full answer and a partial one', () => {
    expect(toFolderSize({ size: 10, files: 2, dirs: 1, cloud: 0, errors: 0, partial: false, sec: 0.2 })).toEqual({
      size: 10,
      files: 2,
      dirs: 1,
      cloud: 0,
      errors: 0,
      partial: false,
      sec: 0.2,
    });
    expect(toFolderSize({ size: 5, partial: true })).toMatchObject({ size: 5, files: 0, partial: true });
  });

  it.each([[null], ['12 MB'], [{ files: 3 }]])('refuses %j', (v) => {
    expect(toFolderSize(v)).toBeNull();
  });
});
