// The window's side of copy, cut, paste and drops (see transfers.ts): the
// collaborators each transfer gets, read afresh from the store when it runs,
// so that a long transfer never acts on a stale folder; and the files the
// program drops on the window, which land in the folder on screen or in the
// folder row they were dropped on.

import { useEffect, useRef, useState } from 'preact/hooks';
import { shownName } from '../lib/osName';
import { samePath } from '../lib/paths';
import type { Clash } from '../bridge/api';
import { clashRows, type SameName } from '../state/fileops';
import { opTracker } from '../state/progress';
import { shownFolder } from '../state/store';
import type { DropTarget } from '../state/transfer';
import type { UndoEntry } from '../state/undo';
import { createTransfers, type TransferDeps } from './transfers';
import type { Loading } from './useLoading';
import type { Navigation } from './useNavigation';
import { useWindow } from './windowContext';

export function useTransfers(
  loading: Pick<Loading, 'reloadFolder'>,
  nav: Pick<Navigation, 'revealIn'>,
  recordUndo?: (e: UndoEntry | null) => void,
) {
  const { api, dispatch, get, say, failed } = useWindow();
  const dialogWaiters = useRef<(() => void)[]>([]);
  // The folder row files were last dropped on, for the program's qxDropIn that follows.
  const dropTarget = useRef<DropTarget | null>(null);

  /** verb names what is being done: 貼り付け, コピー or 移動. Both sides' size and date are shown when they can be read. */
  const askSameNames = async (clashes: string[], verb: string, paths: string[] = [], dest = '') => {
    let details: Clash[] = [];
    // The Trash's restore names only the clashes; sizes and dates need both sides.
    if (paths.length > 0)
      try {
        details = await api.pasteClashes(paths, dest);
      } catch (e) {
        void api.jslog(`paste_clashes: ${String(e)}`).catch(() => {});
      }
    const rows = clashRows(clashes, details).map((r) => ({ ...r, name: shownName(r.name).text }));
    return new Promise<SameName | null>((resolve) =>
      dispatch({
        type: 'dialog',
        dialog: {
          kind: 'choice',
          title: '同じ名前の項目があります',
          message: `${verb}先に同じ名前の項目が ${clashes.length} 個あります。どうしますか？`,
          list: clashes.map((n) => shownName(n).text),
          clashes:
            details.length > 0
              ? { rows, from: verb === '貼り付け' ? '貼り付ける項目' : `${verb}する項目`, to: `${verb}先にある項目` }
              : undefined,
          choices: [
            { label: `番号を付けて${verb}`, value: 'rename', primary: true },
            { label: '上書き', value: 'overwrite', danger: true },
          ],
          onChoose: (v) => resolve(v === 'rename' || v === 'overwrite' ? v : null),
        },
      }),
    );
  };

  const deps = useRef<TransferDeps | null>(null);
  deps.current = {
    api,
    internal: () => get().clip,
    setInternal: (clip) => dispatch({ type: 'clip', clip }),
    ask: askSameNames,
    tracked: (title) => (work) => opTracker.track(api, title, work),
    dialogFree: () =>
      get().dialog === null ? Promise.resolve() : new Promise<void>((ok) => dialogWaiters.current.push(ok)),
    dialogOpen: () => get().dialog !== null,
    reload: (folders) => {
      const unique = folders.filter((f, i) => folders.findIndex((g) => samePath(g, f)) === i);
      return Promise.all(unique.map(loading.reloadFolder));
    },
    reveal: nav.revealIn,
    say,
    failed,
    log: (msg) => void api.jslog(msg).catch(() => {}),
    recordUndo,
  };
  const [transfers] = useState(() => createTransfers(() => deps.current!));

  // After every render, so that no closing is missed however quickly it follows the opening.
  useEffect(() => {
    if (get().dialog === null) for (const ok of dialogWaiters.current.splice(0)) ok();
  });

  return {
    transfers,
    /** The question when names are taken, for other ways of placing items (the Trash's restore). */
    askSameNames,
    /** Where the next drop from the program lands: the row under the pointer, noted by the drop zone. */
    dropTarget,
    /** The folder on screen, read when a drop arrives. */
    here: () => shownFolder(get()).path,
  };
}
