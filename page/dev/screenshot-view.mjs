#!/usr/bin/env node
// Screenshots of the list with the desktop's icons, the preview pane, the
// shortcut question and the export notice, against the stub server, for a
// person to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot-view.mjs [outDir]   (default /tmp/page-shots)

import { screenshots } from './shots.mjs';
import { startStub } from './stub-server.mjs';

const { shot: picture, freshPage: open, cleanUp } = screenshots(process.argv[2]);
const stub = await startStub({ port: 0 });

// Icons settle after scrolling stops before each picture.
const shot = (page, name) => picture(page, name, 400);
const freshPage = (scale = 1) => open({ scale });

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
  cleanUp();
}
