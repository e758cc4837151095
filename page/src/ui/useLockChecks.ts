// Lock-state checks for the window: whether the feature shows at all (asked
// of the program once, in the background, since the first answer may take
// seconds), checking the folder on screen as it opens ("auto") or on request
// ("manual"), re-checking files after a release, and the check mode in the
// settings. The following of the program's jobs is state/lockCheck.ts.

import { useEffect, useRef, useState } from 'preact/hooks';
import { lockModeOf, type LockMode, type LockState } from '../bridge/api';
import { errorText } from '../bridge/client';
import { joinPath, samePath } from '../lib/paths';
import { num } from '../lib/read';
import { filesToCheck, LockChecks, lockSummary } from '../state/lockCheck';
import { shownFolder } from '../state/store';
import { useWindow } from './windowContext';

const NO_MARKS: ReadonlyMap<string, LockState> = new Map();

export const LOCK_MODE_LABELS: Record<LockMode, string> = {
  auto: 'フォルダを開いたときに確認',
  manual: '確認ボタンを押したときだけ',
  off: '確認しない',
};

export function useLockChecks() {
  const { api, state, dispatch, get, say } = useWindow();
  const { tab, path, listing } = shownFolder(state);
  const settings = state.settings;
  const [available, setAvailable] = useState(false);
  const [checks] = useState(() => new LockChecks(api, (v) => setView(v)));
  const [view, setView] = useState(checks.current);
  const mode = lockModeOf(settings?.lock_mode);
  const lockMax = num(settings?.lock_max, 1000);
  const folderKey = `${tab?.id ?? 0}:${path}`;
  const checkedFor = useRef('');

  // Asked once the settings are read, and again when the setting that decides it changes.
  const lockUi = settings ? String(settings.lock_ui ?? '') : null;
  useEffect(() => {
    if (lockUi === null) return;
    let live = true;
    api.lockAvailable().then(
      (yes) => live && setAvailable(yes),
      () => live && setAvailable(false),
    );
    return () => {
      live = false;
    };
  }, [lockUi]);

  const on = available && mode !== 'off';
  // Leaving a folder stops its check: the marks belong to the visit.
  useEffect(() => {
    checks.reset();
    checkedFor.current = '';
  }, [folderKey, on]);

  const filesHere = () =>
    listing?.kind === 'ok' ? filesToCheck(listing.items, lockMax, (n) => joinPath(path, n)) : [];

  useEffect(() => {
    if (!on || mode !== 'auto' || listing?.kind !== 'ok' || checkedFor.current === folderKey) return;
    checkedFor.current = folderKey;
    void checks.check(filesHere(), true);
  }, [on, mode, folderKey, listing]);

  /** The manual check of the folder on screen; in "auto" it checks afresh. */
  const checkFolder = () => {
    if (!on || listing?.kind !== 'ok') return;
    checks.reset();
    checkedFor.current = folderKey;
    const files = filesHere();
    if (files.length === 0) say('このフォルダには確かめるファイルがありません');
    else void checks.check(files, true);
  };

  /** Files of `folder` after a release: checked beside the folder's own check, if it is still on screen. */
  const recheck = (folder: string, files: string[]) => {
    if (!on || files.length === 0 || !samePath(shownFolder(get()).path, folder)) return;
    void checks.check(files, false);
  };

  const setMode = async (next: LockMode) => {
    let m: string;
    try {
      m = await api.setLockMode(next);
    } catch (e) {
      m = errorText(e);
    }
    if (m) say(`確認の設定を保存できませんでした：${m}`, 'error');
    else {
      dispatch({ type: 'lockMode', mode: next });
      say(`解除が必要なファイルの確認：${LOCK_MODE_LABELS[next]}`, 'ok');
    }
  };

  return {
    available,
    mode,
    /** Marks by full path, for the rows of the folder on screen. */
    marks: on ? view.marks : NO_MARKS,
    summary: on ? lockSummary(view) : '',
    error: on ? view.error : '',
    running: view.running > 0,
    checkFolder,
    recheck,
    setMode,
  };
}

export type LockChecksUi = ReturnType<typeof useLockChecks>;
