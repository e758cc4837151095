#!/usr/bin/env node
// Developer stand-in for the program's loopback mode: serves the built page and
// answers its calls with fixture data, so the page can be seen and clicked
// through without the C++ side. Not a test; nothing here is shipped.
//
//   node dev/stub-server.mjs [--port 8765] [--token dev] [--no-list-dir] [--open PATH | --no-open]
//
// Then open the printed address. Extra developer routes (no token needed):
//   POST /dev/emit    body = one script line, sent to the page as an event
//   POST /dev/config  body = {"listDir": false, "barLabel": "full"} to change behaviour at run time

import { readFileSync } from 'node:fs';
import http from 'node:http';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { addShellStub } from './stub-shell.mjs';
import { addViewStub } from './stub-view.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const DEFAULT_PAGE = resolve(here, '../../dist/_internal/zelmo.html');

const HOME = '/home/tanaka';
// A small made-up window picture, for the feedback form's thumbnails.
const STUB_PNG =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAGAAAAA8CAIAAAAWtijjAAAAyElEQVR42u3YsQ3CMBQE0MzBKKzDtDSUjIFEQR1qmihSEPjOz/oTPJ3P+l5O54vZmAUBIECAAAECVAv0eL4Ozvp5rrf7+LPuPt8HKjuAAI0G9OOOkCAJGjtr/wRS0q4YIEBtq0YzkARF7quRQEraKwYI0FYHARrrFWsGkqDUv3olDQjQjB0EKK+zU4GaE6SklTQgQG2vWDOQBGXvq0lAStorBghQ1bK6p9eCgZoT5IrF/9UraUCAJuogQMGdHQbUnCAdpKSnBHoDlai3UOaf+jkAAAAASUVORK5CYII=';
const BIG = `${HOME}/大量データ`;
const BIG_COUNT = 100000;
const QUOTES = '/mnt/share/営業部/見積書/2026年度';

function baseSettings() {
  return {
    start: HOME,
    second_window: false,
    favorites: [
      { name: 'デスクトップ', path: `${HOME}/デスクトップ` },
      { name: 'ドキュメント', path: `${HOME}/ドキュメント` },
      { name: 'ダウンロード', path: `${HOME}/ダウンロード` },
      { name: '営業部 共有', path: '/mnt/share/営業部' },
      { name: '見積書 2026', path: QUOTES },
    ],
    drives: [
      { name: '/', path: '/' },
      { name: '共有ドライブ (/mnt/share)', path: '/mnt/share' },
      { name: 'NAS (/mnt/nas)', path: '/mnt/nas' },
      { name: 'USB メモリ (/media/tanaka/USB)', path: '/media/tanaka/USB' },
    ],
    home: HOME,
    timeout: 10,
    show_hidden: false,
    tools: ['WinMerge で比較', 'PDF に変換', 'ファイル名を一覧にコピー'],
    shellmenu: [],
    lock_mode: 0,
    lock_max: 0,
    lock_ui: 0,
    shellmenu_lock: [],
    middle_front: false,
    lnk_folder: '',
    recent_max: 20,
    auto_refresh_sec: 0,
    preview: false,
    preview_width: 320,
    bar_label: 'icon',
    theme: 'white',
    bg: '',
    bar: '',
    title_color: '',
    version: 'v1.34.0（1.34.0.073_20261102_123559）',
    ini: `${HOME}/.config/zelmo/zelmo.ini`,
  };
}

// Seconds since the epoch for a local date, so the fixture reads the same everywhere.
const at = (y, mo, d, h, mi) => Math.floor(new Date(y, mo - 1, d, h, mi).getTime() / 1000);

const FOLDERS = {
  [HOME]: [
    ['デスクトップ', true, 0, at(2026, 11, 12, 9, 3)],
    ['ドキュメント', true, 0, at(2026, 11, 11, 17, 42)],
    ['ダウンロード', true, 0, at(2026, 11, 12, 8, 55)],
    ['ピクチャ', true, 0, at(2026, 10, 2, 12, 0)],
    ['ミュージック', true, 0, at(2026, 4, 1, 9, 0)],
    ['ビデオ', true, 0, at(2026, 4, 1, 9, 0)],
    ['大量データ', true, 0, at(2026, 11, 9, 7, 30)],
    ['テンプレート', true, 0, at(2026, 4, 1, 9, 0)],
    ['.config', true, 0, at(2026, 11, 12, 8, 50), { hidden: true }],
    ['.bashrc', false, 3771, at(2026, 4, 1, 9, 0), { hidden: true }],
    ['メモ.txt', false, 1432, at(2026, 11, 10, 18, 21)],
    ['住所録.xlsx', false, 48213, at(2026, 9, 30, 11, 5)],
  ],
  [QUOTES]: [
    ['01_株式会社山田商事', true, 0, at(2026, 11, 10, 15, 22)],
    ['02_東都物産', true, 0, at(2026, 11, 6, 10, 41)],
    ['03_北斗工業', true, 0, at(2026, 10, 28, 16, 9)],
    ['過去分', true, 0, at(2026, 4, 3, 9, 12)],
    ['見積書_山田商事_20261015.xlsx', false, 58342, at(2026, 10, 15, 14, 3), { cloud: true }],
    ['見積書_東都物産_v2.xlsx', false, 61880, at(2026, 11, 6, 10, 38)],
    ['見積書_北斗工業.xlsx', false, 57021, at(2026, 10, 28, 16, 2), { pinned: true }],
    ['単価表_2026.pdf', false, 1843022, at(2026, 4, 3, 9, 30)],
    ['打合せメモ_1105.docx', false, 24576, at(2026, 11, 5, 18, 47)],
    ['提案資料_北斗工業.pptx', false, 8734021, at(2026, 10, 27, 20, 15), { cloud: true }],
    ['送付状テンプレート.docx', false, 19201, at(2026, 4, 3, 9, 31)],
    ['受注一覧.csv', false, 7311, at(2026, 11, 11, 12, 0)],
    ['会社ロゴ.png', false, 102400, at(2026, 2, 14, 13, 13)],
    ['見積関連_旧版.zip', false, 23456789, at(2026, 3, 31, 17, 59)],
    ['Re_お見積りの件.msg', false, 84210, at(2026, 11, 12, 8, 40)],
    ['手順書.txt', false, 812, at(2026, 6, 18, 10, 10)],
    ['desktop.ini', false, 282, at(2026, 4, 3, 9, 12), { hidden: true }],
  ],
};

function generic(path) {
  // Any other folder gets a small, believable listing of its own.
  return [
    ['資料', true, 0, at(2026, 11, 1, 10, 0)],
    ['アーカイブ', true, 0, at(2026, 9, 14, 16, 30)],
    ['報告書_2026年10月.docx', false, 35120, at(2026, 11, 2, 9, 15)],
    ['集計表.xlsx', false, 120044, at(2026, 11, 4, 18, 2)],
    ['README.txt', false, 512, at(2026, 4, 1, 9, 0)],
    [`${path.split('/').filter(Boolean).pop() ?? 'root'}_一覧.pdf`, false, 455000, at(2026, 10, 20, 11, 11)],
  ];
}

// A folder with a hundred thousand entries, to see that the list stays fluid.
function bigFolder() {
  const rows = [];
  const kinds = ['csv', 'xlsx', 'pdf', 'txt', 'docx'];
  for (let i = 0; i < 200; i++) rows.push([`ロット_${i + 1}`, true, 0, at(2026, 1, 1, 0, 0) + i * 3600]);
  for (let i = rows.length; i < BIG_COUNT; i++) {
    const k = kinds[i % kinds.length];
    const who = i % 3 === 0 ? '測定データ' : i % 3 === 1 ? 'sensor' : '検査記録';
    rows.push([
      `${who}_${i}.${k}`,
      false,
      (i * 7919) % 5000000,
      at(2025, 1, 1, 0, 0) + i * 97,
      i % 17 === 0 ? { cloud: true } : {},
    ]);
  }
  return rows;
}

function parentOf(p) {
  if (p === '/') return '';
  const up = p.replace(/\/[^/]*$/, '');
  return up === '' ? '/' : up;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startStub(opts = {}) {
  const token = opts.token ?? 'dev';
  const pageFile = opts.page ?? DEFAULT_PAGE;
  const settings = baseSettings();
  let recent = [QUOTES, `${HOME}/ドキュメント/議事録`, `${HOME}/ダウンロード`, '/mnt/share/総務部/規程集'];
  const config = { listDir: opts.listDir ?? true, barLabel: 'icon' };
  const clients = new Set();
  let opened = false;

  // The folder tree the stub answers from; operations change it in memory.
  const tree = new Map();
  let nasBusyUntil = 0;
  const NAS_WAIT = opts.nasWait ?? 2500;
  const entry = (name, dir, size, mtime, extra = {}) => ({
    name,
    dir,
    size,
    mtime,
    cloud: false,
    pinned: false,
    hidden: false,
    ...extra,
  });
  const fromRows = (rows) => rows.map(([name, dir, size, mtime, extra]) => entry(name, dir, size, mtime, extra));
  for (const [p, rows] of Object.entries(FOLDERS)) tree.set(p, fromRows(rows));
  const join = (dir, name) => (dir === '/' ? `/${name}` : `${dir}/${name}`);
  const baseOf = (p) => p.split('/').filter(Boolean).pop() ?? '/';
  const dirOf = (path) => {
    if (tree.has(path)) return tree.get(path);
    if (path === BIG) {
      tree.set(path, fromRows(bigFolder()));
      return tree.get(path);
    }
    // A folder the tree knows the parent of must be listed there; any other gets a believable listing.
    const up = parentOf(path);
    if (up && tree.has(up)) {
      const e = tree.get(up).find((r) => r.name === baseOf(path));
      if (!e || !e.dir) return null;
    }
    tree.set(path, fromRows(generic(path)));
    return tree.get(path);
  };
  const subtreeKeys = (p) => [...tree.keys()].filter((k) => k === p || k.startsWith(`${p}/`));
  const moveSubtree = (from, to) => {
    for (const k of subtreeKeys(from)) {
      const v = tree.get(k);
      tree.delete(k);
      tree.set(to + k.slice(from.length), v);
    }
  };
  const copySubtree = (from, to) => {
    for (const k of subtreeKeys(from))
      tree.set(
        to + k.slice(from.length),
        tree.get(k).map((r) => ({ ...r })),
      );
  };
  const removeEntry = (p) => {
    const rows = dirOf(parentOf(p));
    const at = rows ? rows.findIndex((r) => r.name === baseOf(p)) : -1;
    if (at < 0) return false;
    rows.splice(at, 1);
    for (const k of subtreeKeys(p)) tree.delete(k);
    return true;
  };
  const numbered = (rows, name) => {
    const dot = name.lastIndexOf('.');
    const [stem, ext] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
    for (let k = 2; ; k++) {
      const n = `${stem} (${k})${ext}`;
      if (!rows.some((r) => r.name === n)) return n;
    }
  };

  // The desktop's clipboard as the program would see it.
  let systemClip = { paths: [], mode: 'copy' };
  const launched = (what) => {
    process.stderr.write(`[stub] ${what}\n`);
    return '';
  };

  const favAnswer = (error = '') => ({ ok: error === '', error, favorites: settings.favorites.map((f) => ({ ...f })) });

  let grepState = null;
  // The stored scheme's history, newest first, as the program keeps it.
  let themeHistory = [];
  const THEMES = ['white', 'kinari', 'gray', 'blue', 'green', 'custom'];
  const hex = (v) => typeof v === 'string' && /^#[0-9a-fA-F]{6}$/.test(v);
  const titleValue = (v) => {
    const t = String(v ?? '')
      .trim()
      .toLowerCase();
    return t === 'auto' || t === 'off' || /^#[0-9a-f]{6}$/.test(t) ? t : 'auto';
  };
  const schemeNow = () => [
    settings.theme || 'white',
    settings.theme === 'custom' ? settings.bg : '',
    settings.bar || 'auto',
    titleValue(settings.title_color),
  ];
  const methods = {
    get_settings: () => ({
      ...settings,
      bar_label: config.barLabel,
      favorites: settings.favorites.map((f) => ({ ...f })),
    }),
    set_theme: (theme, bg, bar, record = true, titleColor = 'auto') => {
      if (!THEMES.includes(theme)) return '配色の名前が不正です';
      const before = schemeNow();
      Object.assign(settings, {
        theme,
        bg: hex(bg) ? bg : '',
        bar: hex(bar) ? bar : 'auto',
        title_color: titleValue(titleColor),
      });
      const after = schemeNow();
      const same = (a, b) => a.every((v, i) => v === b[i]);
      if (record && !same(before, after)) {
        if (themeHistory.length === 0) themeHistory = [before];
        themeHistory = [after, ...themeHistory.filter((s) => !same(s, after))].slice(0, 10);
      }
      return '';
    },
    theme_history: () => themeHistory.map((s) => [...s]),
    paint_title: (color) => {
      process.stderr.write(`[stub] title bar ${hex(color) ? color : '(system)'}\n`);
      return '';
    },
    jslog: (msg) => {
      process.stderr.write(`[js] ${msg}\n`);
      return '';
    },
    add_favorite: (name, path) => {
      if (typeof name !== 'string' || typeof path !== 'string') throw new Error('引数が正しくありません');
      if (/[|\t]/.test(name))
        return favAnswer(`名前に使えない文字が含まれています：「${name}」\n「|」とタブは使えません。`);
      const dup = settings.favorites.find((f) => f.path === path);
      if (dup) return favAnswer(`このフォルダは既にお気に入りに登録されています。\n（名前：${dup.name}）`);
      settings.favorites.push({ name, path });
      return favAnswer();
    },
    rename_favorite: (idx, path, name) => {
      const f = settings.favorites[idx];
      if (!f || f.path !== path)
        return favAnswer(
          'お気に入りの一覧が他で変更されていました。\n最新の一覧を表示しました。もう一度操作してください。',
        );
      if (/[|\t]/.test(name))
        return favAnswer(`名前に使えない文字が含まれています：「${name}」\n「|」とタブは使えません。`);
      f.name = name;
      return favAnswer();
    },
    remove_favorite: (idx, path) => {
      const f = settings.favorites[idx];
      if (!f || f.path !== path)
        return favAnswer(
          'お気に入りの一覧が他で変更されていました。\n最新の一覧を表示しました。もう一度操作してください。',
        );
      settings.favorites.splice(idx, 1);
      return favAnswer();
    },
    recent_list: () => [...recent],
    recent_add: (path) => {
      recent = [path, ...recent.filter((p) => p !== path)].slice(0, settings.recent_max);
      return true;
    },
    recent_remove: (path) => {
      recent = recent.filter((p) => p !== path);
      return [...recent];
    },
    recent_clear: () => {
      recent = [];
      return [];
    },
    list_dir: async (path, showHidden) => {
      if (!config.listDir) return undefined; // answered as 404 below
      if (typeof path !== 'string' || path === '') return { error: 'フォルダを指定してください' };
      const hidden = showHidden === null || showHidden === undefined ? settings.show_hidden : showHidden;
      if (path.startsWith('/mnt/nas')) {
        // A share that does not answer: the first read waits out the time limit,
        // and while it is still out in the background, later reads say so at once.
        if (Date.now() < nasBusyUntil) {
          await sleep(200);
          return {
            path,
            timeout: true,
            still: true,
            error: '前回の読み込みがまだ返ってきていません（OneDrive／ネットワーク待ち）',
          };
        }
        nasBusyUntil = Date.now() + NAS_WAIT + 6000;
        await sleep(NAS_WAIT);
        return {
          path,
          timeout: true,
          error: `${settings.timeout}秒待っても応答がありません。ネットワークや OneDrive の接続を確認してから、再試行してください。`,
        };
      }
      if (path.startsWith('/media/tanaka/USB')) {
        return {
          path,
          error: `FileNotFoundError: 指定されたパスが見つかりません。USB メモリが取り外された可能性があります。`,
        };
      }
      const rows = dirOf(path);
      if (!rows) return { path, error: `FileNotFoundError: 指定されたパスが見つかりません：「${path}」` };
      await sleep(path === BIG ? 0 : 120);
      const items = rows.filter((i) => hidden || !i.hidden).map((i) => ({ ...i, size: i.dir ? null : i.size }));
      return { path, parent: parentOf(path), items, ms: 12 };
    },
    get_folder_size: async (path) => {
      if (path.startsWith('/mnt/nas')) {
        await sleep(1500);
        return { size: 73400320, files: 812, dirs: 33, cloud: 0, errors: 3, partial: true, sec: 1.5 };
      }
      await sleep(path === BIG ? 900 : 400);
      const t = { size: 0, files: 0, dirs: 0, cloud: 0, errors: 0, partial: false, sec: 0.4 };
      const walk = (p, depth) => {
        const rows = depth > 3 ? [] : (dirOf(p) ?? []);
        for (const r of rows) {
          if (r.dir) {
            t.dirs++;
            walk(`${p === '/' ? '' : p}/${r.name}`, depth + 1);
          } else {
            t.files++;
            t.size += r.size;
            if (r.cloud) t.cloud++;
          }
        }
      };
      walk(path, 0);
      return t;
    },
    make_folder: async (folder, name) => {
      await sleep(80);
      const rows = dirOf(folder);
      if (!rows) return `フォルダ「${folder}」が見つかりません。`;
      if (!name || /\//.test(name)) return `「${name}」という名前は使えません。`;
      if (rows.some((r) => r.name === name)) return `「${name}」という名前の項目は既にあります。`;
      rows.push(entry(name, true, 0, Date.now() / 1000));
      tree.set(join(folder, name), []);
      return '';
    },
    rename: async (path, newName) => {
      await sleep(80);
      const up = parentOf(path);
      const rows = dirOf(up);
      const e = rows?.find((r) => r.name === baseOf(path));
      if (!e) return `「${baseOf(path)}」が見つかりません。別の場所で移動または削除された可能性があります。`;
      if (!newName || /\//.test(newName)) return `「${newName}」という名前は使えません。`;
      if (rows.some((r) => r.name === newName && r !== e))
        return `「${newName}」という名前の項目は既にあります。別の名前を指定してください。`;
      if (e.dir) moveSubtree(path, join(up, newName));
      e.name = newName;
      return '';
    },
    delete: async (paths) => {
      await sleep(150);
      const missing = [];
      for (const p of paths) if (!removeEntry(p)) missing.push(baseOf(p));
      return missing.length ? `次の項目が見つかりませんでした：\n${missing.join('\n')}` : '';
    },
    delete_permanently: async (paths) => {
      await sleep(150);
      const missing = [];
      for (const p of paths) if (!removeEntry(p)) missing.push(baseOf(p));
      return missing.length
        ? `削除できませんでした（項目が見つかりません）\n削除できなかった項目：${missing.join('、')}`
        : '';
    },
    open_item: (path) =>
      /\.(exe|msi)$/i.test(path)
        ? launched(`explorer ${path}`)
        : /\.zip$/i.test(path)
          ? `開けませんでした（ShellExecute=31 / 関連付けられたアプリがありません）`
          : launched(`open ${path}`),
    open_in_editor: (paths) => launched(`editor ${paths.join(' ')}`),
    // The help screen's about box and feedback form.
    about: () => ({
      app: 'ゼルモ',
      version: '1.34.0（1.34.0.073_20261102_123559）',
      exe_dir: '/opt/zelmo',
      log_path: '/opt/zelmo/zelmo_app.log',
      text: [
        '■ ゼルモ v1.34.0（1.34.0.073_20261102_123559）',
        '  実行の形: exe＋_internal',
        '',
        '■ 実行体',
        '/opt/zelmo/zelmo_app',
        '',
        '■ 画面HTML',
        '/opt/zelmo/_internal/zelmo.html（exe に内蔵の版）',
        '',
        '■ 設定・記録の場所',
        '  設定(ini): /opt/zelmo/zelmo_app.ini（あり）',
        '  ログ: /opt/zelmo/zelmo_app.log',
        '  問合せの設定: /opt/zelmo/feedback.ini（あり）',
        '',
        '■ プロセスID / libstdc++ / WebKitGTK',
        '4242 / 12 / 2.46.5',
      ].join('\n'),
    }),
    fb_info: () => ({
      module: '1.2',
      app: 'ゼルモ',
      version: '1.34.0（画面 zelmo）',
      kinds: ['問合せ', '要望', '不具合'],
      templates: {
        問合せ:
          '＜どの場面ですか＞\n\n\n＜こうなると思っていました＞\n\n\n＜実際はこうなっていました＞\n\n\n＜聞きたいこと＞\nこれを避けるには、どうしたらよいでしょうか。\n',
        要望: '＜どの場面ですか＞\n\n\n＜追加してほしい機能＞\n\n\n＜あると、どう良くなりますか＞\n\n',
        不具合: '＜事象＞\n\n\n＜期待していた結果＞\n\n\n＜実際の結果＞\n\n\n＜再現の手順＞\n1. \n2. \n3. \n',
      },
      mail_ready: true,
      mail_reason: '',
      mail_to: 'pc-kanri@example.co.jp',
      mail_cc: '',
      mail_method: 'draft',
      mail_method_label: '下書きを開く',
      teams_ready: false,
      teams_host: '',
      send_mail: true,
      send_teams: false,
      config: '/opt/zelmo/feedback.ini',
      config_state: '読み込みました: /opt/zelmo/feedback.ini',
      save_dir: `${HOME}/.local/share/ゼルモ/feedback`,
      env: [
        { name: 'PC名', value: 'SOUMU-PC07' },
        { name: 'ユーザー名', value: 'tanaka' },
        { name: 'OS', value: 'Linux 6.1.0 (#1 SMP Debian 6.1.115-1)' },
        { name: '日時', value: '2026/12/17 10:24:31' },
      ],
    }),
    fb_pick_images: () => ({
      ok: true,
      images: [{ name: '保存エラー.png', mime: 'image/png', data: STUB_PNG }],
      message: '',
    }),
    fb_capture: async () => {
      await sleep(300);
      return {
        ok: true,
        name: '画面_20261217_102431.png',
        mime: 'image/png',
        data: STUB_PNG,
        width: 1280,
        height: 780,
        message: '画面を取り込みました（1280×780）',
      };
    },
    fb_send: async (payload) => {
      await sleep(1200);
      const folder = `${HOME}/.local/share/ゼルモ/feedback/20261217_102431_${payload?.kind ?? '問合せ'}`;
      return {
        ok: true,
        subject: `[${payload?.kind}] ゼルモ v1.34.0（画面 zelmo） ${payload?.title}`,
        folder,
        images: (payload?.images ?? []).length,
        notes: [],
        mail: { ok: true, message: 'メールの下書きを開きました（thunderbird）。内容を確かめて送信してください。' },
        message: `メールの下書きを開きました（thunderbird）。内容を確かめて送信してください。\n控え: ${folder}`,
      };
    },
    reveal: (path) => (launched(`reveal ${path}`), { ok: true, message: 'エクスプローラーで開きました' }),
    copy_text: () => ({ ok: true }),
    fb_reveal_config: () => ({ ok: true, message: 'エクスプローラーで開きました' }),
    // The colour settings: the picker answers after the user has had time to
    // point; the dialog keeps a proper initial colour, as pressing OK would.
    pick_color: async () => {
      await sleep(1500);
      return '#3a7bd5';
    },
    ask_color: async (initial) => {
      await sleep(800);
      return /^#[0-9a-fA-F]{6}$/.test(initial ?? '') ? initial.toLowerCase() : '#1a2b3c';
    },
    // Content search: a made-up search of the quotes folder that takes a few
    // seconds, so the progress, 中止 and the result can all be seen.
    grep_info: () => ({
      exts: ['.txt', '.md', '.csv', '.log', '.ini', '.json', '.xml', '.html', '.xlsx', '.xlsm', '.pdf'],
      image_exts: ['.png', '.jpg', '.jpeg'],
      max: 2000,
      editor: 'sakura.exe',
    }),
    grep_estimate: (folder, opts) =>
      opts?.names
        ? { ok: true, files: 0, seconds: 0, kinds: [] }
        : {
            ok: true,
            files: 2480,
            seconds: 42.6,
            kinds: [
              { kind: 'text', label: 'テキスト', n: 2400 },
              { kind: 'book', label: 'Excel', n: 60 },
              { kind: 'pdf', label: 'PDF', n: 20 },
            ],
          },
    grep: async (folder, pattern, opts) => {
      if (!pattern) return { ok: false, message: '探す文字が空です' };
      grepState = { running: true, done: 0, total: 2480, t0: Date.now(), cancel: false };
      for (let i = 0; i < 20 && !grepState.cancel; i++) {
        await sleep(150);
        grepState.done = Math.round(((i + 1) / 20) * 2480);
      }
      grepState.running = false;
      const hits = [];
      const rels = [
        '見積書_A社.txt',
        '2026年度/見積書_B社.xlsx',
        '議事録/定例会議.md',
        '資料/提案書.pdf',
        'スキャン/名刺.png',
      ];
      for (let n = 0; n < 3000; n++) {
        const rel = n < 4 ? rels[0] : rels[1 + (n % 4)] + (n > 12 ? `_${Math.floor(n / 8)}` : '');
        const name = rel.split('/').pop();
        const pre = n % 3 === 0 ? '    ' : '';
        const text = `${pre}第${n + 1}四半期の${pattern}は前年比 12% 増、担当: 田中（𠮷田）`;
        const at = pre.length + `第${n + 1}四半期の`.length;
        const hit = { path: `${folder}/${rel}`, name, rel, line: 10 + n, cols: [[at, at + pattern.length]], text };
        if (rel.endsWith('.xlsx')) Object.assign(hit, { sheet: '集計', cell: `集計!C${10 + n}` });
        else if (rel.includes('.pdf')) Object.assign(hit, { page: 3, cell: 'p.3' });
        else if (rel.includes('.png')) Object.assign(hit, { ocr: true, cell: `OCR ${n}` });
        hits.push(hit);
        if (hits.length >= 2000) break;
      }
      return {
        ok: true,
        folder,
        hits: grepState.cancel ? hits.slice(0, 40) : hits,
        files: grepState.done,
        matched_files: 412,
        skipped: [
          '古い資料/壊れた.xlsx（Excel として読めない: File is not a zip file）',
          'スキャン/請求書.pdf（文字を持たない（スキャン））',
        ],
        truncated: !grepState.cancel,
        cancelled: grepState.cancel,
        exts: ['.txt'],
        ocr_new: 0,
        ms: Date.now() - grepState.t0,
      };
    },
    grep_progress: () =>
      grepState
        ? {
            running: grepState.running,
            done: grepState.done,
            total: grepState.total,
            elapsed: Math.round((Date.now() - grepState.t0) / 100) / 10,
            rest: Math.max(0, 3 - (Date.now() - grepState.t0) / 1000),
          }
        : { running: false },
    grep_cancel: () => {
      if (grepState) grepState.cancel = true;
      return true;
    },
    grep_open: (hit, how) => launched(`grep_open ${how} ${hit?.path}:${hit?.line}`),
    open_pilmo: (folder) =>
      `ピルモが見つかりません。\n設定ファイルの [programs] の pilmo に、ピルモのプログラムかスクリプトの場所を書いてください。\n探した場所:\n/home/tanaka/tools/ピルモ/ピルモ\n/opt/Q08_ピルモ/pilmo_app`,
    run_tool: (index, paths, folder) => {
      if (index === 1) return `"/opt/pdfconv/bin/pdfconv" "${paths.join('" "')}"\n  → No such file or directory`;
      return launched(`tool ${index} in ${folder}: ${paths.join(' ')}`);
    },
    reveal_terminal: (folder) => launched(`terminal in ${folder}`),
    open_ini: () => launched(`editor ${settings.ini}`),
    clip_set: (paths, mode) => {
      systemClip = { paths: [...paths], mode: mode === 'move' ? 'move' : 'copy' };
      return '';
    },
    clip_get: () => ({ ...systemClip, paths: [...systemClip.paths] }),
    clip_clear: () => {
      systemClip = { paths: [], mode: 'copy' };
      return '';
    },
    drag_out: (paths) => `外へのドラッグを始められません: ブラウザーでは使えません（${paths.length} 個）`,
    paste_conflicts: async (paths, dest) => {
      const rows = dirOf(dest) ?? [];
      return paths.map(baseOf).filter((n) => rows.some((r) => r.name === n));
    },
    paste: async (paths, dest, mode, same) => {
      await sleep(300);
      const target = dirOf(dest);
      if (!target) return { done: 0, errors: [`貼り付け先「${dest}」が見つかりません。`] };
      let done = 0;
      const errors = [];
      for (const p of paths) {
        const name = baseOf(p);
        const src = dirOf(parentOf(p))?.find((r) => r.name === name);
        if (!src) {
          errors.push(`${name}: 元の項目が見つかりません`);
          continue;
        }
        if (src.dir && (dest === p || dest.startsWith(`${p}/`))) {
          errors.push(`${name}: フォルダをそれ自身の中に貼り付けることはできません`);
          continue;
        }
        if (mode === 'move' && parentOf(p) === dest) {
          done++;
          continue;
        }
        let finalName = name;
        const clash = target.find((r) => r.name === name);
        if (clash) {
          if (same === 'overwrite') removeEntry(join(dest, name));
          else finalName = numbered(target, name);
        }
        const copy = { ...src, name: finalName };
        target.push(copy);
        if (src.dir) copySubtree(p, join(dest, finalName));
        if (mode === 'move') removeEntry(p);
        done++;
      }
      return { done, errors };
    },
  };

  // ---- The list's icons, the image preview, the list export and shortcuts (stub-view.mjs).
  addViewStub({ methods, tree, settings, config, home: HOME, quotes: QUOTES, entry, at, launched });
  // ---- end of the view block.

  // ---- The desktop's context menu and lock-state checks (stub-shell.mjs).
  addShellStub({ methods, settings, launched });

  const page = () => readFileSync(pageFile);

  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const send = (status, body, type = 'application/json; charset=utf-8') => {
      res.writeHead(status, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      res.end(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
    };
    const readBody = () =>
      new Promise((ok) => {
        const chunks = [];
        req.on('data', (c) => chunks.push(c));
        req.on('end', () => ok(Buffer.concat(chunks).toString('utf8')));
      });

    if (req.method === 'GET' && (url.pathname === '/' || url.pathname === '/zelmo.html')) {
      try {
        send(200, page(), 'text/html; charset=utf-8');
      } catch {
        send(500, 'Build the page first: npm run build', 'text/plain; charset=utf-8');
      }
      return;
    }

    if (req.method === 'GET' && url.pathname === '/events') {
      if (url.searchParams.get('token') !== token) return send(401, { error: 'unauthorized' });
      res.writeHead(200, {
        'Content-Type': 'text/event-stream',
        'Cache-Control': 'no-store',
        Connection: 'keep-alive',
      });
      res.write(': connected\n\n');
      clients.add(res);
      req.on('close', () => clients.delete(res));
      if (!opened && opts.open !== null) {
        opened = true;
        res.write(`data: qxOpen(${JSON.stringify(opts.open ?? '')})\n\n`);
      }
      return;
    }

    if (req.method === 'POST' && url.pathname === '/dev/emit') {
      const line = (await readBody()).trim();
      for (const c of clients) c.write(`data: ${line}\n\n`);
      return send(200, { sent: clients.size });
    }

    if (req.method === 'POST' && url.pathname === '/dev/config') {
      Object.assign(config, JSON.parse((await readBody()) || '{}'));
      return send(200, config);
    }

    const m = /^\/api\/([a-z_]+)$/.exec(url.pathname);
    if (req.method === 'POST' && m) {
      if (req.headers.authorization !== `Bearer ${token}`) return send(401, { error: 'unauthorized' });
      let args;
      try {
        args = JSON.parse(await readBody());
        if (!Array.isArray(args)) throw new Error('not an array');
      } catch {
        return send(400, { error: 'bad request' });
      }
      const fn = methods[m[1]];
      if (!fn) return send(404, { error: 'unknown method' });
      try {
        const value = await fn(...args);
        if (value === undefined) return send(404, { error: 'unknown method' });
        return send(200, JSON.stringify(value));
      } catch (e) {
        return send(500, { error: String(e instanceof Error ? e.message : e) });
      }
    }

    send(404, { error: 'not found' });
  });

  await new Promise((ok) => server.listen(opts.port ?? 0, '127.0.0.1', ok));
  const port = server.address().port;
  return {
    url: `http://127.0.0.1:${port}/?token=${encodeURIComponent(token)}`,
    port,
    close: () =>
      new Promise((ok) => {
        for (const c of clients) c.end();
        server.close(() => ok());
      }),
  };
}

function parseArgs(argv) {
  const o = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--port') o.port = Number(argv[++i]);
    else if (a === '--token') o.token = argv[++i];
    else if (a === '--no-list-dir') o.listDir = false;
    else if (a === '--open') o.open = argv[++i];
    else if (a === '--no-open') o.open = null;
    else if (a === '--page') o.page = resolve(argv[++i]);
  }
  return o;
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const stub = await startStub({ port: 8765, ...parseArgs(process.argv.slice(2)) });
  console.log(`ゼルモ stub: ${stub.url}`);
}
