// The favourites file belongs to the program, and another window or the user's
// editor may have changed it meanwhile. So every answer carries the list read
// afresh, and the page shows that list whether the change worked or not.

import { toPlaces, type Place } from '../bridge/api';
import { errorText } from '../bridge/client';

export interface FavoriteUpdate {
  favorites: Place[];
  /** Text to show the user, or null when the change went through. */
  error: string | null;
}

export function applyFavoriteAnswer(current: Place[], answer: unknown): FavoriteUpdate {
  if (!answer || typeof answer !== 'object') {
    return { favorites: current, error: 'プログラムの応答を読み取れませんでした。' };
  }
  const r = answer as Record<string, unknown>;
  const favorites = Array.isArray(r.favorites) ? toPlaces(r.favorites) : current;
  const error = typeof r.error === 'string' ? r.error : '';
  if (r.ok === true && error === '') return { favorites, error: null };
  return { favorites, error: error || 'お気に入りを変更できませんでした。' };
}

/** A call that never reached the program leaves the list as it is. */
export function applyFavoriteFailure(current: Place[], e: unknown): FavoriteUpdate {
  return { favorites: current, error: errorText(e) };
}

export function favoriteIndex(list: Place[], path: string, same: (a: string, b: string) => boolean): number {
  return list.findIndex((f) => same(f.path, path));
}
