// What the user does to the favourites and the recent folders: each change
// asks the program, which keeps both lists, and the page shows the list the
// program answers with.

import { errorText } from '../bridge/client';
import { folderName, samePath } from '../lib/paths';
import { applyFavoriteAnswer, applyFavoriteFailure, favoriteIndex } from '../state/favorites';
import { shownFolder } from '../state/store';
import type { DialogRequest } from './Dialog';
import { useWindow } from './windowContext';

export function useFavoriteActions() {
  const { api, state, dispatch, get, say } = useWindow();
  const { favorites } = state;
  const path = shownFolder(state).path;
  const setDialog = (dialog: DialogRequest) => dispatch({ type: 'dialog', dialog });

  const applyFavorites = (answer: unknown, done: string, failTitle: string) => {
    const u = applyFavoriteAnswer(get().favorites, answer);
    dispatch({ type: 'favorites', favorites: u.favorites });
    if (u.error !== null) setDialog({ kind: 'alert', tone: 'warning', title: failTitle, message: u.error });
    else say(done, 'ok');
  };

  const favoriteFailed = (failTitle: string) => (e: unknown) => {
    const u = applyFavoriteFailure(get().favorites, e);
    setDialog({ kind: 'alert', tone: 'warning', title: failTitle, message: u.error ?? '' });
  };

  const addFavorite = (target: string = path) => {
    if (!target) return;
    const existing = favoriteIndex(favorites, target, samePath);
    setDialog({
      kind: 'prompt',
      title: 'お気に入りに追加',
      message:
        existing >= 0 ? `${target}\n（このフォルダは「${favorites[existing].name}」として登録済みです）` : target,
      label: '表示する名前',
      value: folderName(target),
      okLabel: '追加',
      onOk: (name) => {
        const fail = 'お気に入りに追加できませんでした';
        api
          .addFavorite(name, target)
          .then((a) => applyFavorites(a, `「${name}」をお気に入りに追加しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const renameFavorite = (idx: number) => {
    const f = favorites[idx];
    if (!f) return;
    setDialog({
      kind: 'prompt',
      title: 'お気に入りの名前の変更',
      message: f.path,
      label: '新しい名前',
      value: f.name,
      okLabel: '変更',
      onOk: (name) => {
        if (name === f.name) return;
        const fail = 'お気に入りの名前を変更できませんでした';
        api
          .renameFavorite(idx, f.path, name)
          .then((a) => applyFavorites(a, `名前を「${name}」に変更しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const removeFavorite = (idx: number) => {
    const f = favorites[idx];
    if (!f) return;
    setDialog({
      kind: 'confirm',
      title: 'お気に入りから削除',
      message: `「${f.name}」をお気に入りから削除しますか？\n${f.path}\n\nフォルダ自体は削除されません。`,
      okLabel: '削除',
      danger: true,
      onOk: () => {
        const fail = 'お気に入りから削除できませんでした';
        api
          .removeFavorite(idx, f.path)
          .then((a) => applyFavorites(a, `「${f.name}」をお気に入りから削除しました`, fail), favoriteFailed(fail));
      },
    });
  };

  const removeRecent = (p: string) => {
    api.recentRemove(p).then(
      (list) => {
        dispatch({ type: 'recent', recent: list });
        say('履歴から削除しました', 'ok');
      },
      (e) => say(`履歴から削除できませんでした：${errorText(e)}`, 'error'),
    );
  };

  const clearRecent = () => {
    setDialog({
      kind: 'confirm',
      title: '履歴を消去',
      message: '最近使ったフォルダの履歴をすべて消去しますか？',
      okLabel: '消去',
      danger: true,
      onOk: () => {
        api.recentClear().then(
          (list) => {
            dispatch({ type: 'recent', recent: list });
            say('最近使ったフォルダの履歴を消去しました', 'ok');
          },
          (e) => say(`履歴を消去できませんでした：${errorText(e)}`, 'error'),
        );
      },
    });
  };

  return { addFavorite, renameFavorite, removeFavorite, removeRecent, clearRecent };
}

export type FavoriteActions = ReturnType<typeof useFavoriteActions>;
