// The page as a drop target. The program reads the dropped files' full paths
// itself and calls qxDropIn a moment later; what the page knows and the
// program does not is which folder row the files were let go on, so that
// is noted here with the time and looked up when qxDropIn arrives.

import { useEffect } from 'preact/hooks';
import { isTextField } from '../lib/dom';
import { joinPath } from '../lib/paths';
import type { DropTarget } from '../state/transfer';

function folderRowAt(target: EventTarget | null): HTMLElement | null {
  if (!(target instanceof Element)) return null;
  const row = target.closest<HTMLElement>('[data-row]');
  return row && row.dataset.dir === '1' ? row : null;
}

const carriesFiles = (e: DragEvent) => !!e.dataTransfer && Array.from(e.dataTransfer.types).includes('Files');

/**
 * Listens on the whole document: a dropped file must never replace the page,
 * wherever it lands. current() is the folder on screen; remember() gets the
 * folder row under the pointer at each drop (null off the rows).
 */
export function useDropZone(current: () => string, remember: (t: DropTarget | null) => void) {
  useEffect(() => {
    let lit: HTMLElement | null = null;
    const light = (row: HTMLElement | null) => {
      if (row === lit) return;
      lit?.classList.remove('drop-target');
      row?.classList.add('drop-target');
      lit = row;
    };
    const over = (e: DragEvent) => {
      if (!carriesFiles(e) && isTextField(e.target)) return; // text dragged into a field is the field's
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      light(folderRowAt(e.target));
    };
    const leave = (e: DragEvent) => {
      if (!e.relatedTarget) light(null);
    };
    const drop = (e: DragEvent) => {
      if (!carriesFiles(e) && isTextField(e.target)) return;
      e.preventDefault();
      light(null);
      const row = folderRowAt(e.target);
      const here = current();
      remember(row && here && row.dataset.name ? { folder: joinPath(here, row.dataset.name), at: Date.now() } : null);
    };
    document.addEventListener('dragover', over);
    document.addEventListener('dragleave', leave);
    document.addEventListener('drop', drop);
    const end = () => light(null);
    document.addEventListener('dragend', end);
    return () => {
      document.removeEventListener('dragover', over);
      document.removeEventListener('dragleave', leave);
      document.removeEventListener('drop', drop);
      document.removeEventListener('dragend', end);
    };
  }, []);
}
