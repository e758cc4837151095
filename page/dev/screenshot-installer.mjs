#!/usr/bin/env node
// Takes screenshots of the built installer page against dev/stub-installer.mjs,
// for a person to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot-installer.mjs [outDir]   (default /tmp/installer-shots)

import { pathToFileURL } from 'node:url';
import { resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { screenshots } from './shots.mjs';
import { startInstallerStub } from './stub-installer.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const { shot, freshPage, cleanUp } = screenshots(process.argv[2] ?? '/tmp/installer-shots');
const stub = await startInstallerStub({ port: 0 });

// What the program's install says along the way (src/installer/install.cpp).
const INSTALL_LINES = [
  ['インストール先: /home/u/.local/share/zelmo', null],
  ['前回よけた使用中ファイル（.old_<日時>）を 2 個片づけました', null],
  ['　既存を残す: zelmo_app.ini', null],
  ['　　zelmo_app.ini に新しい設定項目を 2 個書き足しました（既存の値はそのまま）: preview、recent_max', null],
  ['　使用中のため名前を変えてよけ、新しいものを置きました: _internal/libzelmo.so', 'warn'],
  ['ファイルを 128 個コピーしました（既存を残したもの 3 個）', null],
];
const FINISH_LINES = [
  ['デスクトップにショートカット: 作りました', null],
  ['スタートメニューに登録: しました', null],
  ['完了しました。', 'ok'],
];

const report = (page, lines, progress, status) =>
  page.evaluate(
    ({ lines, progress, status }) => {
      for (const [text, kind] of lines) window.uiLog(text, kind);
      if (progress !== null) window.uiProgress(progress);
      if (status) window.uiStatus(status);
    },
    { lines, progress, status },
  );

async function open(width = 640, height = 660) {
  const { context, page } = await freshPage({ width, height });
  await page.goto(stub.url);
  await page.waitForSelector('#install:not([disabled])');
  return { context, page };
}

try {
  {
    stub.configure({ installFails: false, installMs: 2500, launchFails: true });
    const { context, page } = await open();
    await shot(page, '01-initial');

    await page.keyboard.press('Enter'); // the install button has the focus
    await page.waitForSelector('.phase-installing');
    await report(page, INSTALL_LINES, 60, 'ファイルをコピーしています…');
    await shot(page, '02-installing');

    await report(page, FINISH_LINES, 100, null);
    await page.waitForSelector('#result.result-ok', { timeout: 10000 });
    await shot(page, '03-installed');

    await page.click('#launch');
    await page.waitForSelector('#result.result-failed');
    await shot(page, '03b-launch-failed');
    await context.close();
  }
  {
    stub.configure({ installFails: true, installMs: 300 });
    const { context, page } = await open();
    await page.fill('#target', '/opt/zelmo');
    await page.click('#opt-autostart');
    await page.click('#install');
    await page.waitForSelector('.phase-installing');
    await report(
      page,
      [
        ['インストール先: /opt/zelmo', null],
        ['/opt/zelmo に書き込めません', 'warn'],
      ],
      10,
      null,
    );
    await page.waitForSelector('#result.result-failed', { timeout: 10000 });
    await shot(page, '04-failed');
    await context.close();
  }
  {
    stub.configure({ installFails: false, installMs: 600 });
    const { context, page } = await open();
    await page.click('#uninstall');
    await page.waitForSelector('#confirm');
    await shot(page, '05-confirm-uninstall');

    await page.click('#confirm-ok');
    await page.waitForSelector('.phase-uninstalling');
    await report(
      page,
      [
        ['デスクトップの登録を消しました', null],
        ['プログラムのファイルを 131 個消しました', null],
        ['設定と記録は残しました（zelmo_app.ini、history.json）', null],
        ['設定と記録が残っているので、フォルダは残しました: /home/u/.local/share/zelmo', null],
      ],
      100,
      null,
    );
    await page.waitForSelector('#result.result-ok');
    await shot(page, '06-uninstalled');
    await context.close();
  }
  {
    const { context, page } = await open(560, 520);
    await shot(page, '07-min-size');
    await context.close();
  }
  {
    // Opened as a plain file: no program answers get_config.
    const { context, page } = await freshPage({ width: 640, height: 660 });
    await page.goto(pathToFileURL(resolve(here, '../../dist/installer/installer_ui.html')).href);
    await page.waitForSelector('#unavailable');
    await shot(page, '08-unavailable');
    await context.close();
  }
} finally {
  await stub.close();
  cleanUp();
}
