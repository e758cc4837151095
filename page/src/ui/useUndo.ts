// Ctrl+Z: takes back the last rename, move, copy or delete the page did (see
// state/undo.ts), then reads the folders it touched again and says so in the
// status bar. Before anything moves it looks at the folders as they are now:
// what changed meanwhile is refused with a message, never overwritten.

import { useRef } from 'preact/hooks';
import { errorText } from '../bridge/client';
import { folderName, joinPath, parentPath, samePath } from '../lib/paths';
import { listingFromAnswer } from '../state/listing';
import {
  CHANGED_MEANWHILE,
  moveBackPlan,
  pushUndo,
  trashedBy,
  undoFailedTitle,
  undoneMessage,
  type UndoEntry,
} from '../state/undo';
import type { Loading } from './useLoading';
import type { Navigation } from './useNavigation';
import { useWindow } from './windowContext';

export function useUndo(loading: Pick<Loading, 'reloadFolder'>, nav: Pick<Navigation, 'revealIn'>) {
  const { api, say, failed } = useWindow();
  const stack = useRef<UndoEntry[]>([]);
  const busy = useRef(false);

  const record = (e: UndoEntry | null) => {
    if (e) stack.current = pushUndo(stack.current, e);
  };

  /** The names in each folder as it is now (folders that cannot be read hold nothing). */
  const namesIn = async (folders: string[]) => {
    const out = new Map<string, Set<string>>();
    for (const f of folders) {
      if ([...out.keys()].some((k) => samePath(k, f))) continue;
      let names = new Set<string>();
      try {
        const l = listingFromAnswer(f, await api.listDir(f, true));
        if (l.kind === 'ok') names = new Set(l.items.map((i) => i.name));
      } catch {
        // an unreadable folder holds nothing we could move back
      }
      out.set(f, names);
    }
    return (path: string) => {
      const up = parentPath(path);
      for (const [k, names] of out) if (up && samePath(k, up)) return names.has(folderName(path));
      return false;
    };
  };

  const reload = (paths: string[]) => {
    const folders: string[] = [];
    for (const p of paths) {
      const up = parentPath(p);
      if (up && !folders.some((f) => samePath(f, up))) folders.push(up);
    }
    return Promise.all(folders.map(loading.reloadFolder));
  };

  /** Answers "" when taken back, else the reason for the user. */
  const takeBack = async (e: UndoEntry): Promise<string> => {
    switch (e.kind) {
      case 'rename': {
        const exists = await namesIn([e.folder]);
        if (!exists(joinPath(e.folder, e.to)) || exists(joinPath(e.folder, e.from))) return CHANGED_MEANWHILE;
        const answer = await api.rename(joinPath(e.folder, e.to), e.from);
        if (answer !== '') return answer;
        await loading.reloadFolder(e.folder);
        nav.revealIn(e.folder, [e.from]);
        return '';
      }
      case 'move': {
        const folders = e.items.flatMap((m) => [parentPath(m.from) ?? '', parentPath(m.to) ?? '']);
        const plan = moveBackPlan(e.items, await namesIn(folders.filter(Boolean)));
        if (!plan) return CHANGED_MEANWHILE;
        const problems: string[] = [];
        for (const g of plan) {
          const r = await api.paste(g.paths, g.folder, 'move', 'rename');
          problems.push(...r.errors);
          for (const rn of g.renames) {
            const answer = await api.rename(rn.at, rn.name);
            if (answer !== '') problems.push(`${folderName(rn.at)}: ${answer}`);
          }
        }
        await reload([...e.items.map((m) => m.from), ...e.items.map((m) => m.to)]);
        return problems.join('\n');
      }
      case 'copy': {
        const exists = await namesIn(e.placed.map((p) => parentPath(p) ?? ''));
        if (!e.placed.every(exists)) return CHANGED_MEANWHILE;
        const answer = await api.delete(e.placed);
        await reload(e.placed);
        return answer;
      }
      case 'delete': {
        const list = await api.trashList();
        if (list.error) return list.error;
        const ids = trashedBy(list.items, e);
        if (!ids) return 'ごみ箱に削除した項目が見つからないため、元に戻せません。';
        const r = await api.trashRestore(ids, '');
        if (r.clashes.length > 0) return `元の場所に同じ名前の項目があるため、元に戻せません：${r.clashes.join('、')}`;
        await reload(e.paths);
        const first = parentPath(e.paths[0]);
        if (first) nav.revealIn(first, e.paths.map(folderName));
        return r.errors.join('\n');
      }
    }
  };

  const undoLast = async () => {
    if (busy.current) return;
    const e = stack.current[stack.current.length - 1];
    if (!e) {
      say('元に戻せる操作はありません');
      return;
    }
    busy.current = true;
    try {
      stack.current = stack.current.slice(0, -1);
      let problem: string;
      try {
        problem = await takeBack(e);
      } catch (err) {
        problem = errorText(err);
      }
      if (problem === '') say(undoneMessage(e), 'ok');
      else failed(undoFailedTitle(e), problem);
    } finally {
      busy.current = false;
    }
  };

  return { record, undoLast };
}

export type Undo = ReturnType<typeof useUndo>;
