// 一覧をExcelに書き出す: the rows as the list shows them go to the program,
// which asks where to save, writes the workbook and opens it. Targets of
// shortcuts and links not yet known (their rows were never in view) are
// asked for first, so the note column is complete. The program's message is the notice;
// a cancelled save dialog says nothing.

import { useRef } from 'preact/hooks';
import type { DirItem } from '../bridge/api';
import { errorText } from '../bridge/client';
import { exportRows, type FolderSizeShown } from '../state/exportRows';
import { extensionOf, sortItems } from '../state/listing';
import { isShortcutName, type FileIcons } from '../state/fileIcons';
import { shownFolder } from '../state/store';
import { useWindow } from './windowContext';

/** Shortcuts whose targets are read before an export; past this the note stays as far as known. */
const TARGETS_BEFORE_EXPORT = 2000;

export function useListExport(icons: FileIcons, dirSizes: ReadonlyMap<string, FolderSizeShown>) {
  const { api, get, say } = useWindow();
  const busy = useRef(false);

  const exportList = async () => {
    const s = get();
    const { path, listing } = shownFolder(s);
    if (!path || listing?.kind !== 'ok' || busy.current) return;
    busy.current = true;
    try {
      const items = sortItems(listing.items, s.prefs.sort);
      const leads = (it: DirItem) =>
        it.link === true || (!it.dir && (isShortcutName(it.name) || extensionOf(it.name) === 'desktop'));
      await icons.loadItems(path, items.filter(leads).slice(0, TARGETS_BEFORE_EXPORT));
      const rows = exportRows(path, items, {
        dirSizes,
        target: (it) => (leads(it) ? icons.itemIcon(path, it)?.target : undefined),
      });
      const a = await api.exportXlsx(path, rows);
      if (a.cancel) return;
      if (a.msg) say(a.msg, a.ok ? 'ok' : 'error');
    } catch (e) {
      say(`Excel に書き出せませんでした：${errorText(e)}`, 'error');
    } finally {
      busy.current = false;
    }
  };

  return { exportList };
}
