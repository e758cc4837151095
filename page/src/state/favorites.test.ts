import { describe, expect, it } from 'vitest';
import { BridgeError } from '../bridge/client';
import { samePath } from '../lib/paths';
import { applyFavoriteAnswer, applyFavoriteFailure, favoriteIndex } from './favorites';

const shown = [
  { name: '資料', path: '/home/taro/資料' },
  { name: '経理', path: '/srv/経理' },
];
const fresh = [
  { name: '資料', path: '/home/taro/資料' },
  { name: '経理 2026', path: '/srv/経理' },
  { name: '他の窓で追加', path: '/tmp' },
];

describe('favourite answers from the program', () => {
  it('shows the fresh list and no error when the change went through', () => {
    expect(applyFavoriteAnswer(shown, { ok: true, error: '', favorites: fresh })).toEqual({
      favorites: fresh,
      error: null,
    });
  });

  it('still shows the fresh list when the change failed, with the program’s text', () => {
    const error = 'お気に入りの一覧が他で変更されていました。\n最新の一覧を表示しました。';
    expect(applyFavoriteAnswer(shown, { ok: false, error, favorites: fresh })).toEqual({ favorites: fresh, error });
  });

  it.each([
    ['ok with an error text', { ok: true, error: '書き込めません', favorites: fresh }, '書き込めません'],
    ['not ok without a text', { ok: false, error: '', favorites: fresh }, expect.stringMatching(/お気に入り/)],
    ['ok missing', { error: '', favorites: fresh }, expect.any(String)],
  ])('treats an answer that is %s as a failure', (_label, answer, error) => {
    const u = applyFavoriteAnswer(shown, answer);
    expect(u.error).toEqual(error);
    expect(u.favorites).toEqual(fresh);
  });

  it('can empty the list when the fresh list is empty', () => {
    expect(applyFavoriteAnswer(shown, { ok: true, error: '', favorites: [] }).favorites).toEqual([]);
  });

  it('keeps the shown list when the answer has none to offer', () => {
    const u = applyFavoriteAnswer(shown, { ok: false, error: '壊れた設定ファイル' });
    expect(u.favorites).toBe(shown);
    expect(u.error).toBe('壊れた設定ファイル');
  });

  it.each([null, 'text', 42])('reports an unreadable answer (%j) without losing the list', (answer) => {
    const u = applyFavoriteAnswer(shown, answer);
    expect(u.favorites).toBe(shown);
    expect(u.error).toMatch(/読み取れません/);
  });

  it('drops entries of the fresh list that have no path', () => {
    const u = applyFavoriteAnswer(shown, { ok: true, error: '', favorites: [{ name: 'x' }, { path: '/p' }, 3] });
    expect(u.favorites).toEqual([{ name: '/p', path: '/p' }]);
  });

  it('keeps the list and shows the reason when the call itself failed', () => {
    const u = applyFavoriteFailure(shown, new BridgeError('プログラムに接続できません。', 'offline', 'add_favorite'));
    expect(u).toEqual({ favorites: shown, error: 'プログラムに接続できません。' });
  });
});

describe('favoriteIndex', () => {
  it('finds a folder however its path is spelled', () => {
    const win = [{ name: 'ユーザー', path: 'C:\\Users' }];
    expect(favoriteIndex(win, 'c:\\users\\', samePath)).toBe(0);
    expect(favoriteIndex(shown, '/srv/経理/', samePath)).toBe(1);
    expect(favoriteIndex(shown, '/srv', samePath)).toBe(-1);
  });
});
