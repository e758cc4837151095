// The bar over the file list when the settings file was not read cleanly:
// the reader's reason (the file, the lines it could not use), a way to the
// file, and a way to read it again once it is fixed. Until then the program
// runs on what it could read, or on its defaults.

import { IconWarning } from './icons';

export function SettingsBar(props: {
  problem: string;
  reloading: boolean;
  onOpenFile: () => void;
  onReload: () => void;
}) {
  // The first line names the file and the fault; the lines it could not use follow.
  const [head, ...lines] = props.problem.split('\n');
  return (
    <div class="banner settings-bar" role="alert" aria-label="設定ファイルの問題">
      <IconWarning size={20} />
      <div class="settings-bar-text">
        <div class="settings-bar-title">設定ファイルを正しく読めませんでした（読めた設定と既定値で動いています）</div>
        <div class="settings-bar-reason" title={props.problem}>
          {head}
        </div>
        {lines.length > 0 && (
          <ul class="settings-bar-lines">
            {lines.slice(0, 5).map((l, i) => (
              <li key={i}>{l.trim()}</li>
            ))}
            {lines.length > 5 && <li>…ほか {lines.length - 5} 行</li>}
          </ul>
        )}
      </div>
      <button class="btn" onClick={props.onOpenFile}>
        設定ファイルを開く
      </button>
      <button class="btn primary" disabled={props.reloading} onClick={props.onReload}>
        設定を読み直す
      </button>
    </div>
  );
}
