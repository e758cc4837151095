#!/usr/bin/env node
// Screenshots of the list with the desktop's icons, the preview pane, the
// shortcut question and the export notice, against the stub server, for a
// person to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot-view.mjs [outDir]   (default /tmp/page-shots)

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startStub } from './stub-server.mjs';

const outDir = process.argv[2] ?? '/tmp/page-shots';
mkdirSync(outDir, { recursive: true });
const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];
const profiles = [];
const stub = await startStub({ port: 0 });

const shot = async (page, name) => {
  await page.waitForTimeout(400); // icons settle after scrolling stops; pictures only
  await page.screenshot({ path: join(outDir, `${name}.png`) });
  console.log(`  ${name}.png`);
};

async function freshPage(scale = 1) {
  const profile = mkdtempSync(join(tmpdir(), 'zelmo-shots-'));
  profiles.push(profile);
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    args: ARGS,
    viewport: { width: 1280, height: 780 },
    deviceScaleFactor: scale,
    locale: 'ja-JP',
  });
  const page = context.pages()[0] ?? (await context.newPage());
  page.on('console', (m) => m.type() === 'error' && console.log(`  [console] ${m.text()}`));
  page.on('pageerror', (e) => console.log(`  [pageerror] ${e.message}`));
  return { context, page };
}

try {
  for (const scale of [1, 2]) {
    const { context, page } = await freshPage(scale);
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("営業部 共有フォルダ.lnk")');
    await page.waitForSelector('.row img.file-icon');
    await shot(page, `v1-icons-x${scale}`);
    await context.close();
  }
  {
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await page.dblclick('.row:has-text("ピクチャ")');
    await page.waitForSelector('.row:has-text("展示会_会場.jpg")');
    await page.keyboard.press('Alt+p');
    await page.waitForSelector('.preview-pane');
    await shot(page, 'v2-preview-hint');
    await page.click('.row:has-text("展示会_会場.jpg")');
    await page.waitForSelector('.preview-stage img');
    await shot(page, 'v3-preview-photo');
    await page.click('.row:has-text("会社ロゴ.png")');
    await page.waitForSelector('.preview-facts');
    // Widen the pane by its edge.
    const bar = await page.locator('.splitter-right').boundingBox();
    await page.mouse.move(bar.x + 2, bar.y + 200);
    await page.mouse.down();
    await page.mouse.move(bar.x - 160, bar.y + 200, { steps: 5 });
    await page.mouse.up();
    await shot(page, 'v4-preview-logo-wider');
    await page.click('.row:has-text("パノラマ_原寸.jpg")');
    await page.waitForSelector('.preview-error');
    await shot(page, 'v5-preview-too-big');
    await page.click('.row:has-text("工場見学_02.jpg")');
    await page.waitForSelector('.preview-error:has-text("クラウド")');
    await shot(page, 'v6-preview-cloud');
    await context.close();
  }
  {
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await page.click('.nav-item:has-text("見積書 2026")');
    await page.waitForSelector('.row:has-text("営業部 共有フォルダ.lnk")');
    await page.dblclick('.row:has-text("営業部 共有フォルダ.lnk")');
    await page.waitForSelector('.dialog');
    await shot(page, 'v7-shortcut-ask');
    await page.keyboard.press('Escape');
    await page.click('.toolbtn[aria-label="その他"]');
    await page.waitForSelector('.menu');
    await shot(page, 'v8-more-menu');
    await page.click('.menu-item:has-text("一覧をExcelに書き出す")');
    await page.waitForSelector('.status-message');
    await shot(page, 'v9-exported');
    await page.click('.toolbtn[aria-label="その他"]');
    await page.click('.menu-item:has-text("ツールバーのボタンに名前を表示")');
    await page.waitForSelector('.toolbtn-label', { state: 'attached' });
    await shot(page, 'v10-labels');
    await context.close();
  }
} finally {
  await stub.close();
  for (const p of profiles) rmSync(p, { recursive: true, force: true });
}
