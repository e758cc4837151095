// What the list's commands do to the files: a new folder, renaming in place,
// the recycle bin (or deleting for good), cut, copy and paste, and folder
// sizes. Each asks the program, then reads again the folders it touched and
// selects the result.

import { useMemo } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import { errorText } from '../bridge/client';
import { shownName } from '../lib/osName';
import { folderName, joinPath, normalizePath, parentPath, samePath } from '../lib/paths';
import {
  cutNamesIn,
  deletedMessage,
  deleteQuestion,
  nameProblem,
  newFolderName,
  noTrashQuestion,
  pathsOf,
  permanentQuestion,
  runDelete,
  runPermanentDelete,
  toFolderSize,
  windowsStyle,
  type DeleteOutcome,
} from '../state/fileops';
import type { FolderSizeShown } from '../state/exportRows';
import { formatSize } from '../state/listing';
import { opTracker } from '../state/progress';
import { changesExtension, EXTENSION_QUESTION } from '../state/rename';
import { shownFolder } from '../state/store';
import type { UndoEntry } from '../state/undo';
import type { DialogRequest } from './Dialog';
import type { ListCommand } from './Toolbar';
import type { Transfers } from './transfers';
import type { Loading } from './useLoading';
import type { Navigation } from './useNavigation';
import { useWindow } from './windowContext';

export function useFileOps(
  loading: Pick<Loading, 'reloadFolder'>,
  nav: Pick<Navigation, 'revealIn'>,
  transfers: Transfers,
  recordUndo: (e: UndoEntry | null) => void = () => {},
) {
  const { api, state, dispatch, get, refs, say, failed } = useWindow();
  const { path, listing } = shownFolder(state);
  const { selection } = state;
  const { reloadFolder } = loading;
  const reveal = nav.revealIn;
  const setDialog = (dialog: DialogRequest) => dispatch({ type: 'dialog', dialog });

  const okListing = listing?.kind === 'ok' ? listing : null;
  const selectedNames = () => selection.items.map((i) => i.name);
  // Messages name an item as the list draws it.
  const shown = (name: string) => shownName(name).text;

  const newFolder = async () => {
    if (!okListing || !path) return;
    const folder = path;
    const name = newFolderName(
      okListing.items.map((i) => i.name),
      windowsStyle(folder),
    );
    let answer: string;
    try {
      answer = await api.makeFolder(folder, name);
    } catch (e) {
      answer = errorText(e);
    }
    if (answer !== '') {
      failed('フォルダを作成できませんでした', answer);
      return;
    }
    await reloadFolder(folder);
    reveal(folder, [name]);
    dispatch({ type: 'renaming', renaming: { folder: normalizePath(folder), name } });
  };

  const startRename = () => {
    const it = selection.items.length === 1 ? selection.items[0] : null;
    if (!it || !path) return;
    dispatch({ type: 'renaming', renaming: { folder: normalizePath(path), name: it.name } });
  };

  const finishRename = async (typed: string | null) => {
    const r = get().renaming;
    dispatch({ type: 'renaming', renaming: null });
    // The list takes the keyboard back, unless a question about the new name holds it.
    window.setTimeout(() => !get().dialog && refs.list.current?.focus(), 0);
    if (!r || typed === null) return;
    const name = typed.trim();
    if (name === r.name) return;
    const problem = nameProblem(name, windowsStyle(r.folder));
    if (problem) {
      failed('名前を変更できませんでした', problem);
      return;
    }
    const held = shownFolder(get()).listing;
    const item = held?.kind === 'ok' ? held.items.find((i) => i.name === r.name) : undefined;
    if (changesExtension(r.name, name, item?.dir ?? false) && !(await askExtension())) return;
    let answer: string;
    try {
      answer = await api.rename(joinPath(r.folder, r.name), name);
    } catch (e) {
      answer = errorText(e);
    }
    if (answer !== '') {
      failed('名前を変更できませんでした', answer);
      return;
    }
    recordUndo({ kind: 'rename', folder: r.folder, from: r.name, to: name });
    await reloadFolder(r.folder);
    reveal(r.folder, [name]);
  };

  /** Explorer's question before a file's extension changes; いいえ keeps the old name. */
  const askExtension = () =>
    new Promise<boolean>((resolve) =>
      setDialog({
        kind: 'choice',
        title: '名前の変更',
        message: EXTENSION_QUESTION,
        choices: [{ label: 'はい', value: 'yes', primary: true }],
        cancelLabel: 'いいえ',
        warning: true,
        onChoose: (v) => resolve(v === 'yes'),
      }),
    );

  /** Asks whether the items go for good; the safe answer has the focus. */
  const askForGood = (title: string, message: string, names: string[]) =>
    new Promise<boolean>((resolve) =>
      setDialog({
        kind: 'choice',
        title,
        message,
        list: names.length > 1 ? names : undefined,
        choices: [{ label: '完全に削除', value: 'delete', primary: true, danger: true }],
        defaultCancel: true,
        warning: true,
        onChoose: (v) => resolve(v === 'delete'),
      }),
    );

  // Sending to the Trash shows its progress, and can be stopped, once it takes a while.
  const trackedDelete = {
    delete: (paths: string[]) => opTracker.track(api, 'ごみ箱に移動', (op) => api.delete(paths, op)),
    deletePermanently: (paths: string[]) => api.deletePermanently(paths),
  };

  const finishDelete = async (folder: string, names: string[], run: () => Promise<DeleteOutcome>) => {
    let outcome: DeleteOutcome;
    try {
      outcome = await run();
    } catch (e) {
      outcome = { kind: 'failed', title: '削除できませんでした', message: errorText(e) };
    }
    if (outcome.kind === 'kept') return;
    await reloadFolder(folder);
    if (outcome.kind === 'failed') failed(outcome.title, outcome.message);
    else say(deletedMessage(names.map(shown), outcome.permanently), 'ok');
  };

  const deleteSelected = () => {
    if (!path || selection.items.length === 0) return;
    const folder = path;
    const names = selectedNames();
    setDialog({
      kind: 'confirm',
      title: 'ごみ箱に移動',
      message: deleteQuestion(names.map(shown)),
      okLabel: 'ごみ箱に移動',
      danger: true,
      onOk: () => {
        // The Trash records whole seconds; Ctrl+Z finds the items by their place and this time.
        const after = Date.now() / 1000;
        void finishDelete(folder, names, async () => {
          const outcome = await runDelete(trackedDelete, pathsOf(folder, names), () =>
            askForGood('ごみ箱に移動できません', noTrashQuestion(names.map(shown)), names.map(shown)),
          );
          if (outcome.kind === 'done' && !outcome.permanently)
            recordUndo({ kind: 'delete', paths: pathsOf(folder, names), after, before: Date.now() / 1000 });
          return outcome;
        });
      },
    });
  };

  /** Shift+Delete: for good, after its own question, as in Explorer. */
  const deletePermanentlySelected = () => {
    if (!path || selection.items.length === 0) return;
    const folder = path;
    const names = selectedNames();
    void finishDelete(folder, names, () =>
      runPermanentDelete(api, pathsOf(folder, names), () =>
        askForGood('完全に削除', permanentQuestion(names.map(shown)), names.map(shown)),
      ),
    );
  };

  const toClipboard = (mode: 'copy' | 'move') => {
    if (!path || selection.items.length === 0) return;
    const names = selectedNames();
    const what = names.length === 1 ? `「${shown(names[0])}」` : `${names.length} 個の項目`;
    const done = mode === 'copy' ? `${what}をコピーしました` : `${what}を切り取りました`;
    say(done);
    void transfers.toClipboard(pathsOf(path, names), mode).then((answer) => {
      // Our own copy still pastes here; only other programs cannot have it.
      if (answer !== '') say(`${done}（他のアプリには貼り付けられません：${answer}）`);
    });
  };

  const pasteHere = () => {
    if (!path || !okListing) return;
    void transfers.paste(path);
  };

  const computeSize = async (target?: DirItem) => {
    if (!path) return;
    const it = target ?? (selection.items.length === 1 && selection.items[0].dir ? selection.items[0] : null);
    const full = it ? joinPath(path, it.name) : path;
    const label = it ? shown(it.name) : folderName(path);
    say(`「${label}」のサイズを計算しています…`);
    try {
      const r = toFolderSize(await api.getFolderSize(full));
      if (!r) throw new Error('サイズを読み取れませんでした。');
      const text = `${formatSize(r.size)}${r.partial ? '+' : ''}`;
      dispatch({ type: 'folderSized', path: full, size: { text, bytes: r.size, files: r.files, dirs: r.dirs } });
      const extra = [
        r.cloud > 0 ? `クラウドのみ ${r.cloud.toLocaleString('ja-JP')} 個` : '',
        r.errors > 0 ? `読めなかった項目 ${r.errors.toLocaleString('ja-JP')} 個` : '',
      ].filter(Boolean);
      say(
        `「${label}」のサイズ：${formatSize(r.size)}（${r.size.toLocaleString('ja-JP')} バイト）` +
          `  ファイル ${r.files.toLocaleString('ja-JP')} 個、フォルダ ${r.dirs.toLocaleString('ja-JP')} 個` +
          (extra.length ? `、${extra.join('、')}` : '') +
          (r.partial ? '（途中まで）' : ''),
        'ok',
      );
    } catch (e) {
      say(`「${label}」のサイズを計算できませんでした：${errorText(e)}`, 'error');
    }
  };

  const runCommand = (c: ListCommand) => {
    switch (c) {
      case 'newFolder':
        return void newFolder();
      case 'cut':
        return toClipboard('move');
      case 'copy':
        return toClipboard('copy');
      case 'paste':
        return pasteHere();
      case 'rename':
        return startRename();
      case 'delete':
        return deleteSelected();
      case 'size':
        return void computeSize();
    }
  };

  const cutHere = useMemo(() => cutNamesIn(state.clip, path), [state.clip, path]);
  const sizesHere = useMemo(() => {
    const m = new Map<string, FolderSizeShown>();
    if (!path) return m;
    for (const [full, text] of state.dirSizes) {
      const up = parentPath(full);
      if (up && samePath(up, path)) m.set(folderName(full), text);
    }
    return m;
  }, [state.dirSizes, path]);

  const commandState = {
    canCreate: !!okListing,
    hasSelection: !!okListing && selection.count > 0,
    single: !!okListing && selection.count === 1,
    canPaste: !!okListing,
    canSize: !!okListing && (selection.count === 0 || (selection.count === 1 && selection.items[0]?.dir === true)),
  };

  return {
    newFolder,
    startRename,
    finishRename,
    deleteSelected,
    deletePermanentlySelected,
    toClipboard,
    pasteHere,
    computeSize,
    runCommand,
    cutHere,
    sizesHere,
    commandState,
  };
}

export type FileOps = ReturnType<typeof useFileOps>;
