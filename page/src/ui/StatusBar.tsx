export interface StatusMessage {
  text: string;
  tone: 'info' | 'ok' | 'error';
  /** Changes with each message so that repeating the same text still shows it afresh. */
  seq: number;
}

export function StatusBar(props: {
  summary: string;
  selection: string;
  message: StatusMessage | null;
  version: string;
  onReload: () => void;
  reloading: boolean;
}) {
  return (
    <footer class="statusbar">
      <div class="status-left">
        {props.summary && <span class="status-cell">{props.summary}</span>}
        {props.selection && <span class="status-cell">{props.selection}</span>}
        {props.message && (
          <span key={props.message.seq} class={`status-message ${props.message.tone}`} role="status" aria-live="polite">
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
        <button class="status-button" onClick={props.onReload} disabled={props.reloading} title="設定ファイルを読み直して、お気に入りやドライブを更新します">
          ［設定を読み直す］
        </button>
      </div>
    </footer>
  );
}
