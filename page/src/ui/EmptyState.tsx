// What the list area shows instead of rows: no folder yet, a folder being
// read, one the program cannot list yet, one that did not answer or could
// not be opened (with a retry), and an empty folder.

import type { Listing } from '../state/listing';
import { IconFolder, IconRefresh } from './icons';

export function EmptyState(props: { listing: Listing | null; onRetry: () => void }) {
  const l = props.listing;
  if (!l) {
    return (
      <div class="empty">
        <div class="empty-title">フォルダが開かれていません</div>
        <div class="empty-text">左のお気に入りやドライブ、またはアドレス バーからフォルダを開いてください。</div>
      </div>
    );
  }
  switch (l.kind) {
    case 'loading':
      return (
        <div class="empty loading" aria-live="polite">
          <span class="spinner" aria-hidden="true" />
          <div class="empty-text">読み込んでいます…</div>
        </div>
      );
    case 'unavailable':
      return (
        <div class="empty">
          <IconFolder size={48} class="empty-art" />
          <div class="empty-title">フォルダの内容はここに表示されます</div>
          <div class="empty-text">
            一覧の表示はこの版ではまだ準備中です。
            <br />
            タブ、お気に入り、最近使ったフォルダはそのまま使えます。
          </div>
        </div>
      );
    case 'no-answer':
    case 'error':
      return (
        <div class="empty" role="status">
          <IconFolder size={48} class="empty-art dim" />
          <div class="empty-title">
            {l.kind === 'error'
              ? 'フォルダを開けませんでした'
              : l.still
                ? 'フォルダの読み込みを待っています'
                : 'フォルダが応答しません'}
          </div>
          <div class="empty-text pre">{l.message}</div>
          {l.kind === 'no-answer' && l.still && (
            <div class="empty-text small">前の読み込みが返ってくるまで、しばらくしてから再試行してください。</div>
          )}
          <button class="btn" onClick={props.onRetry}>
            <IconRefresh size={14} />
            再試行
          </button>
        </div>
      );
    default:
      return (
        <div class="empty">
          <div class="empty-text">このフォルダは空です。</div>
        </div>
      );
  }
}
