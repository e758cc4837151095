// One row of the list: the entry's icon, name (or the field renaming it),
// marks for names not in UTF-8, for links and for cloud files, date, type and
// size. A link that leads nowhere is drawn greyed, with a tooltip saying so.
// Rows sit at fixed heights so that only those in view need drawing.

import type { DirItem, LockState } from '../bridge/api';
import { shownName } from '../lib/osName';
import { BROKEN_LINK_NOTE, isBrokenLink } from '../state/links';
import { NEEDS_RELEASE_NOTE, NOT_CHECKED_NOTE } from '../state/lockCheck';
import { formatDate, formatSize, typeName } from '../state/listing';
import { IconCloud, IconFile, IconFolder, IconLockMark, IconPin } from './icons';
import { LinkMark } from './LinkMark';
import { RenameField } from './RenameField';

// Must match --row-h in the style sheet: the list positions rows by it.
export const ROW_H = 24;
/** Space above the first row inside the list body. */
export const TOP_PAD = 2;

export interface FileRowProps {
  item: DirItem;
  /** Its place in the sorted list, and the list's length. */
  index: number;
  count: number;
  selected: boolean;
  focused: boolean;
  /** Part of a cut waiting to be pasted: drawn dimmed. */
  cut: boolean;
  /** What a lock-state check found for the file; undefined when not checked. */
  lock?: LockState;
  /** A folder's size worked out on request, or ''. */
  dirSize: string;
  renaming: boolean;
  /** No name tooltips: a menu is open over the list and they would cover it. */
  quiet: boolean;
  /** The desktop's icon for the row as a data URL; "" keeps the page's own drawing. */
  iconUrl: string;
  onMouseDown: (e: MouseEvent, index: number) => void;
  onOpen: (item: DirItem, newTab: boolean) => void;
  onRenameEnd: (newName: string | null) => void;
}

export function FileRow(p: FileRowProps) {
  const { item: it, index: i } = p;
  const broken = isBrokenLink(it);
  const cls =
    `row${p.selected ? ' selected' : ''}${p.focused ? ' focused' : ''}` +
    `${it.hidden ? ' hidden-item' : ''}${p.cut ? ' cut-item' : ''}${broken ? ' broken-link' : ''}` +
    `${p.lock === 'ENABLED' ? ' needs-release' : ''}`;
  const sizeText = it.dir ? p.dirSize : formatSize(it.size);
  // Sorting, selection and every call keep the name itself; only the drawing reads it.
  const shown = shownName(it.name);
  const lockTip = p.lock === 'ENABLED' ? NEEDS_RELEASE_NOTE : p.lock === 'ERROR' ? NOT_CHECKED_NOTE : '';
  const nameTip = (shown.foreign ? `${shown.text}\n${shown.note}` : it.name) + (lockTip ? `\n${lockTip}` : '');
  const icon = p.iconUrl ? (
    <img class="ico file-icon" src={p.iconUrl} width={16} height={16} alt="" draggable={false} />
  ) : it.dir ? (
    <IconFolder />
  ) : (
    <IconFile name={it.name} />
  );
  return (
    <div
      id={`row-${i}`}
      data-row={i}
      data-name={it.name}
      data-dir={it.dir ? '1' : undefined}
      class={cls}
      style={{ top: `${i * ROW_H}px` }}
      role="option"
      aria-selected={p.selected}
      aria-posinset={i + 1}
      aria-setsize={p.count}
      onMouseDown={(e) => p.onMouseDown(e, i)}
      onDblClick={(e) => {
        if (!e.ctrlKey && !e.shiftKey) p.onOpen(it, false);
      }}
      onAuxClick={(e) => {
        if (e.button === 1 && it.dir) p.onOpen(it, true);
      }}
      title={p.renaming || p.quiet ? undefined : broken ? `${nameTip}\n${BROKEN_LINK_NOTE}` : nameTip}
    >
      <span class="cell col-name">
        {it.link ? (
          <span class="link-icon">
            {icon}
            <LinkMark />
          </span>
        ) : (
          icon
        )}
        {p.renaming ? (
          <RenameField item={it} shown={shown} onEnd={p.onRenameEnd} />
        ) : (
          <span class="name-text">{shown.text}</span>
        )}
        {shown.foreign && !p.renaming && (
          <span class="name-mark" title={p.quiet ? undefined : shown.note} aria-label={shown.note}>
            {shown.readable ? 'SJIS' : '?'}
          </span>
        )}
        {lockTip && (
          <span
            class={`lock-mark${p.lock === 'ERROR' ? ' unknown' : ''}`}
            title={p.quiet ? undefined : lockTip}
            aria-label={lockTip}
            data-lock={p.lock}
          >
            {p.lock === 'ENABLED' ? <IconLockMark /> : '?'}
          </span>
        )}
        {it.pinned ? (
          <span class="state" title="このデバイスで常に保持">
            <IconPin />
          </span>
        ) : it.cloud ? (
          <span class="state" title="クラウドのみ（開くとダウンロードされます）">
            <IconCloud />
          </span>
        ) : null}
      </span>
      <span class="cell col-date">{formatDate(it.mtime)}</span>
      <span class="cell col-type">{typeName(it)}</span>
      <span class={`cell col-size${it.dir && sizeText ? ' computed' : ''}`}>{sizeText}</span>
    </div>
  );
}
