#!/usr/bin/env node
// Developer stand-in for the installer program: serves the built installer
// page and answers its six bridge calls over the loopback protocol of
// src/bridge/client.ts, so the page can be seen and clicked through without
// the C++ side. Not a test; nothing here is shipped. The program's uiLog /
// uiProgress / uiStatus calls have no channel here: call them from the
// browser's console (or page.evaluate) while do_install waits.
//
//   npm run build && node dev/stub-installer.mjs [--port 8766] [--token x] [--fail] [--no-uninstall]
//
// Then open the printed address. Developer route (no token needed):
//   POST /dev/config  body = {"installFails": true, "installMs": 4000, "launchFails": true}

import { readFileSync } from 'node:fs';
import http from 'node:http';
import { dirname, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const DEFAULT_PAGE = resolve(here, '../../dist/installer/installer_ui.html');

export const STUB_CONFIG = {
  app: 'ゼルモ',
  version: 'v1.34.0（1.34.0.073_20261102_123559）',
  installer_version: '1.2.0',
  lead: 'エクスプローラーを使わずに、フォルダの中を見る・開く・コピー/移動/名前変更/削除するゼルモです。管理者権限は要りません。',
  install_dir: '/home/u/.local/share/zelmo',
  state: 'まだ入っていません。設定（zelmo_app.ini）は、入れ直しても残ります。',
  options: [
    { key: 'desktop', label: 'デスクトップにショートカットを作る', default: true },
    { key: 'startmenu', label: 'スタートメニューに登録する', default: true },
    { key: 'autostart', label: 'Windows 起動時に自動で起動する', default: false, sub: 'パソコンを起動したら開く場合' },
  ],
  uninstall: true,
  width: 640,
  height: 660,
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function startInstallerStub(opts = {}) {
  const token = opts.token ?? 'x';
  const pageFile = opts.page ?? DEFAULT_PAGE;
  const behaviour = {
    installFails: opts.installFails ?? false,
    installMs: opts.installMs ?? 1500,
    launchFails: opts.launchFails ?? false,
    uninstall: opts.uninstall ?? true,
  };
  const calls = [];

  const methods = {
    get_config: () => ({ ...STUB_CONFIG, uninstall: behaviour.uninstall }),
    pick_dir: (current) => {
      const base = String(current ?? '').replace(/\/[^/]*$/, '') || '/home/u';
      return { ok: true, dir: `${base}/ゼルモ` };
    },
    do_install: async (target, o) => {
      await sleep(behaviour.installMs);
      if (String(target ?? '').trim() === '') return { ok: false, message: '入れる場所を指定してください' };
      if (behaviour.installFails)
        return {
          ok: false,
          message:
            `インストールできませんでした: ${target} に書き込めません（アクセスが拒否されました）。\n` +
            '別の場所を選ぶか、ゼルモを閉じてからもう一度お試しください。',
        };
      const merged =
        o && o.desktop === false
          ? ''
          : '\n設定ファイル（zelmo_app.ini）に新しい設定項目を 2 個書き足しました：preview、recent_max';
      return {
        ok: true,
        exe: `${target}/zelmo`,
        message: `完了しました。デスクトップまたはスタートメニューの「ゼルモ」からも起動できます${merged}`,
      };
    },
    do_uninstall: async () => {
      await sleep(Math.min(behaviour.installMs, 800));
      return { ok: true, message: '削除しました' };
    },
    launch: (exe) =>
      behaviour.launchFails
        ? { ok: false, message: `起動できませんでした: ${exe} を実行できません（ファイルが見つかりません）` }
        : { ok: true },
    close: () => null,
  };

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

    if (req.method === 'GET' && (url.pathname === '/' || url.pathname === '/installer_ui.html')) {
      if (url.searchParams.get('token') !== token) return send(401, 'unauthorized', 'text/plain; charset=utf-8');
      try {
        return send(200, readFileSync(pageFile), 'text/html; charset=utf-8');
      } catch {
        return send(500, 'Build the page first: npm run build', 'text/plain; charset=utf-8');
      }
    }

    if (req.method === 'POST' && url.pathname === '/dev/config') {
      Object.assign(behaviour, JSON.parse((await readBody()) || '{}'));
      return send(200, behaviour);
    }

    const m = /^\/api\/([a-z_]+)$/.exec(url.pathname);
    if (req.method === 'POST' && m) {
      if (req.headers.authorization !== `Bearer ${token}`) return send(401, { error: 'unauthorized' });
      let args;
      try {
        args = JSON.parse(await readBody());
        if (!Array.isArray(args)) throw new Error('not an array');
      } catch {
        return send(400, { error: 'bad request', kind: 'bad_arguments' });
      }
      const fn = Object.hasOwn(methods, m[1]) ? methods[m[1]] : undefined;
      if (!fn) return send(404, { error: 'unknown method', kind: 'unknown_method' });
      calls.push({ method: m[1], args });
      process.stderr.write(`[stub-installer] ${m[1]} ${JSON.stringify(args)}\n`);
      try {
        return send(200, JSON.stringify(await fn(...args)));
      } catch (e) {
        return send(500, { error: String(e instanceof Error ? e.message : e), kind: 'failed' });
      }
    }

    send(404, { error: 'not found' });
  });

  await new Promise((ok) => server.listen(opts.port ?? 0, '127.0.0.1', ok));
  const port = server.address().port;
  return {
    url: `http://127.0.0.1:${port}/installer_ui.html?token=${encodeURIComponent(token)}`,
    port,
    calls,
    configure: (o) => Object.assign(behaviour, o),
    close: () => new Promise((ok) => server.close(() => ok())),
  };
}

function parseArgs(argv) {
  const o = {};
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--port') o.port = Number(argv[++i]);
    else if (a === '--token') o.token = argv[++i];
    else if (a === '--fail') o.installFails = true;
    else if (a === '--no-uninstall') o.uninstall = false;
    else if (a === '--page') o.page = resolve(argv[++i]);
  }
  return o;
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const stub = await startInstallerStub({ port: 8766, ...parseArgs(process.argv.slice(2)) });
  console.log(`ゼルモ セットアップ stub: ${stub.url}`);
}
