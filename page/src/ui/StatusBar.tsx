import { formatSize, type Listing } from '../state/listing';
import type { ListSelection } from '../state/selection';

export interface StatusMessage {
  text: string;
  tone: 'info' | 'ok' | 'error';
  /** Changes with each message so that repeating the same text still shows it afresh. */
  seq: number;
}

/** The left cell: how many entries the folder holds, or that it is still being read. */
export function listSummary(listing: Listing | null): string {
  if (!listing) return '';
  if (listing.kind === 'loading') return '読み込んでいます…';
  if (listing.kind === 'ok') return `${listing.items.length.toLocaleString('ja-JP')} 個の項目`;
  return '';
}

/** The next cell: how many entries are selected and, when files are among them, their size. */
export function selectionText(selection: ListSelection): string {
  return selection.count > 0
    ? `${selection.count.toLocaleString('ja-JP')} 個の項目を選択${selection.files > 0 ? `  ${formatSize(selection.bytes)}` : ''}`
    : '';
}

export function StatusBar(props: {
  summary: string;
  selection: string;
  message: StatusMessage | null;
  /** Lock-state checks: how many files need release, and why some could not be checked. */
  lock?: string;
  lockError?: string;
  lockRunning?: boolean;
  /** Present when checks start only on request. */
  onLockCheck?: () => void;
  version: string;
  onReload: () => void;
  reloading: boolean;
}) {
  return (
    <footer class="statusbar">
      <div class="status-left">
        {/* A narrow window cuts each cell short with "…"; the tooltip keeps the whole text. */}
        {props.summary && (
          <span class="status-cell" title={props.summary}>
            {props.summary}
          </span>
        )}
        {props.selection && (
          <span class="status-cell" title={props.selection}>
            {props.selection}
          </span>
        )}
        {props.onLockCheck && (
          <span class="status-cell">
            <button
              class="status-button lock-check"
              onClick={props.onLockCheck}
              disabled={props.lockRunning}
              title="このフォルダのファイルに、解除が必要なものがあるかを確かめます"
            >
              ［解除が必要か確認］
            </button>
          </span>
        )}
        {props.lock && (
          <span
            class={`status-cell lock-summary${props.lockError ? ' partial' : ''}`}
            title={props.lockError ? `${props.lock}\n${props.lockError}` : props.lock}
          >
            {props.lock}
          </span>
        )}
        {props.message && (
          <span
            key={props.message.seq}
            class={`status-message ${props.message.tone}`}
            role="status"
            aria-live="polite"
            title={props.message.text}
          >
            {props.message.text}
          </span>
        )}
      </div>
      <div class="status-right">
        {props.version && (
          <span class="status-version" title="バージョン">
            {props.version}
          </span>
        )}
        <button
          class="status-button"
          onClick={props.onReload}
          disabled={props.reloading}
          title="設定ファイルを読み直して、お気に入りやドライブを更新します"
        >
          ［設定を読み直す］
        </button>
      </div>
    </footer>
  );
}
