// Starting other programs for the user: files with their own programs, the
// text editor, the configured tools, a terminal, ピルモ and the settings file.
// The program answers "" once a program has started, or a message; messages
// are shown in a dialog, since they tell the user what to fix (a missing
// editor, a tool that failed, where ピルモ was looked for).

import { NO_APPLICATION_ANSWER, type Api } from '../bridge/api';
import { errorText } from '../bridge/client';
import { folderName } from '../lib/paths';
import type { ToolEntry } from '../state/launch';

export interface LauncherDeps {
  api: Api;
  say: (text: string, tone?: 'info' | 'ok' | 'error') => void;
  /** Shows a message the user has to read; several lines get a wider box. */
  alert: (title: string, message: string, action?: { label: string; run: () => void }) => void;
}

async function answerOf(call: () => Promise<string>): Promise<string> {
  try {
    return await call();
  } catch (e) {
    return errorText(e);
  }
}

const quoted = (paths: readonly string[]) =>
  paths.length === 1 ? `「${folderName(paths[0])}」` : `${paths.length} 個のファイル`;

export function createLauncher(get: () => LauncherDeps) {
  const launcher = {
    /**
     * Opens each file with its own program; failures are gathered into one
     * dialog, which offers the editor for the files no application opens.
     */
    async openFiles(paths: readonly string[]) {
      const { api, say, alert } = get();
      const failures: string[] = [];
      const noApplication: string[] = [];
      for (const p of paths) {
        const a = await answerOf(() => api.openItem(p));
        if (a === NO_APPLICATION_ANSWER) noApplication.push(p);
        if (a !== '') failures.push(paths.length === 1 ? a : `${folderName(p)}: ${a}`);
      }
      if (failures.length > 0)
        alert(
          paths.length === 1 ? `「${folderName(paths[0])}」を開けませんでした` : '開けなかったファイルがあります',
          failures.join('\n'),
          noApplication.length > 0
            ? { label: 'エディタで開く', run: () => void launcher.editor(noApplication) }
            : undefined,
        );
      else say(`${quoted(paths)}を開きました`, 'ok');
    },

    async editor(paths: readonly string[]) {
      if (paths.length === 0) return;
      const { api, say, alert } = get();
      const a = await answerOf(() => api.openInEditor([...paths]));
      if (a !== '') alert('エディタで開けませんでした', a);
      else say(`${quoted(paths)}をエディタで開きました`, 'ok');
    },

    async tool(tool: ToolEntry, paths: readonly string[], folder: string) {
      const { api, say, alert } = get();
      const a = await answerOf(() => api.runTool(tool.index, [...paths], folder));
      if (a !== '') alert(`ツール「${tool.label}」を実行できませんでした`, a);
      else say(`ツール「${tool.label}」を実行しました`, 'ok');
    },

    async terminal(folder: string) {
      const { api, say, alert } = get();
      const a = await answerOf(() => api.revealTerminal(folder));
      if (a !== '') alert('ターミナルを開けませんでした', a);
      else say(`「${folderName(folder)}」でターミナルを開きました`, 'ok');
    },

    async pilmo(folder: string) {
      const { api, say, alert } = get();
      const a = await answerOf(() => api.openPilmo(folder));
      if (a !== '') alert('ピルモで開けませんでした', a);
      else say(`「${folderName(folder)}」をピルモで開きました`, 'ok');
    },

    async ini(iniPath: string) {
      const { api, say, alert } = get();
      const a = await answerOf(() => api.openIni());
      if (a === '') say('設定ファイルをエディタで開きました。保存したら［設定を読み直す］を押してください', 'ok');
      else alert('設定ファイルを開けませんでした', iniPath ? `${a}\n${iniPath}` : a);
    },
  };
  return launcher;
}

export type Launcher = ReturnType<typeof createLauncher>;
