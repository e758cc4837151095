// The stub's answers for the desktop's context menu and the lock-state
// checks: two configured entries (the release entry among them), a menu
// shaped like an office PC's with an encryption product's submenu, and
// check jobs that report one file every 150 ms. Files whose names hold
// "機密" or "見積" still need release. Developer tool only.

const MENU = [
  ['E', '開く(&O)'],
  ['E', '印刷(&P)'],
  ['P', 'InfoCage FileShell'],
  ['E', 'InfoCage FileShell > 解除(&U)'],
  ['D', 'InfoCage FileShell > 暗号化(&E)'],
  ['P', 'InfoCage FileShell > 詳細設定'],
  ['E', 'InfoCage FileShell > 詳細設定 > 状態を表示'],
  ['E', 'InfoCage FileShell > 詳細設定 > ログを開く'],
  ['P', '7-Zip'],
  ['E', '7-Zip > 圧縮して E メールで送信...'],
  ['E', '7-Zip > "アーカイブ.7z" に圧縮'],
  ['P', '送る(&N)'],
  ['E', '送る(&N) > デスクトップ (ショートカットを作成)'],
  ['E', '送る(&N) > 圧縮 (zip 形式) フォルダー'],
  ['E', '送る(&N) > メール受信者'],
  ['D', '送る(&N) > DVD RW ドライブ (D:)'],
  ['E', 'コピー(&C)'],
  ['E', 'ショートカットの作成(&S)'],
  ['E', 'プロパティ(&R)'],
];

const needsRelease = (p) => /機密|見積/.test(p.slice(p.lastIndexOf('/') + 1));

export function addShellStub({ methods, settings, launched }) {
  Object.assign(settings, {
    shellmenu: ['解除', 'PDF に変換 (Acrobat)'],
    shellmenu_lock: [true, false],
    lock_mode: 'auto',
    lock_max: 1000,
    lock_ui: 'show',
  });
  const CONFIGURED = ['InfoCage FileShell > 解除', 'Adobe Acrobat > PDF に変換'];
  const released = new Set();
  const jobs = new Map();
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const cancelAll = () => {
    for (const j of jobs.values()) j.cancel = true;
    jobs.clear();
  };
  const name = (item) =>
    item
      .slice(item.lastIndexOf('>') + 1)
      .replace(/&/g, '')
      .trim();
  const ran = (label, paths) => {
    launched(`${label}: ${paths.join(', ')}`);
    return { ok: true, msg: `${label}：実行しました（${paths.length} 件）` };
  };

  Object.assign(methods, {
    shell_items: async (paths) => {
      await sleep(600);
      if (!paths?.length) return { ok: false, msg: 'ファイルかフォルダを選んでください', items: [] };
      if (paths.some((p) => p.endsWith('/アーカイブ')))
        return { ok: false, msg: '右クリックメニューを読めませんでした: アクセスが拒否されました。', items: [] };
      return { ok: true, items: MENU.map(([kind, path]) => ({ kind, path })) };
    },
    shell_invoke: async (index, paths) => {
      await sleep(300);
      const item = CONFIGURED[index];
      const label = settings.shellmenu[index];
      if (item === undefined) return { ok: false, msg: '設定が変わっています。［設定を読み直す］を押してください' };
      if (!paths?.length) return { ok: false, msg: 'ファイルかフォルダを選んでください' };
      if (index === 1)
        return {
          ok: false,
          msg: `右クリックメニューに「${item}」が見つかりません。右クリック項目の確認.bat で正しい名前を確かめて、ini の [shellmenu] を直してください`,
        };
      if (!paths.some((p) => needsRelease(p) && !released.has(p)))
        return {
          ok: false,
          disabled: true,
          msg: `${label}：解除の必要がないファイルです（右クリックに InfoCage の「解除」が出ていません）`,
        };
      for (const p of paths) released.add(p);
      return ran(label, paths);
    },
    shell_run: async (paths, item, label = '') => {
      await sleep(300);
      const shown = label || name(String(item));
      const hit = MENU.find(([, p]) => p === item);
      if (!hit)
        return {
          ok: false,
          msg: `右クリックメニューに「${item}」が見つかりません。選んだものの種類によっては、この項目が出ません`,
        };
      if (hit[0] === 'D')
        return { ok: false, disabled: true, msg: `${shown}：今は押せない項目です（灰色。対象外のファイルです）` };
      if (/解除/.test(item)) for (const p of paths) released.add(p);
      return ran(shown, paths);
    },
    lock_available: async () => {
      await sleep(400);
      return settings.lock_ui !== 'hide';
    },
    set_lock_mode: (mode) => {
      if (!['auto', 'manual', 'off'].includes(mode)) return 'モードが不正です';
      settings.lock_mode = mode;
      return '';
    },
    lock_start: (id, paths, exclusive = true) => {
      if (exclusive) cancelAll();
      const list = (paths ?? []).slice(0, Math.max(0, settings.lock_max));
      if (list.length === 0) return '';
      const job = { results: [], done: false, cancel: false, error: '' };
      jobs.set(id, job);
      (async () => {
        for (const p of list) {
          await sleep(150);
          if (job.cancel) break;
          job.results.push([p, needsRelease(p) && !released.has(p) ? 'ENABLED' : 'NOTFOUND']);
        }
        job.done = true;
      })();
      return '';
    },
    lock_poll: (id, since = 0) => {
      const job = jobs.get(id);
      if (!job) return { done: true, results: [], gone: true };
      const done = job.done;
      const results = job.results.slice(since);
      if (done) jobs.delete(id);
      return { done, results, next: since + results.length, error: job.error };
    },
    lock_cancel: (id) => {
      if (id === undefined) cancelAll();
      else if (jobs.has(id)) {
        jobs.get(id).cancel = true;
        jobs.delete(id);
      }
      return true;
    },
  });
}
