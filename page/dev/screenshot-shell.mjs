#!/usr/bin/env node
// Screenshots of the desktop's context menu in the rows' menu (configured
// entries, その他のメニュー while loading and opened two levels deep, a menu
// that could not be read) and of the lock-state marks, against the stub
// server, for a person to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot-shell.mjs [outDir]   (default /tmp/page-shots)

import { screenshots } from './shots.mjs';
import { startStub } from './stub-server.mjs';

const { shot, freshPage, cleanUp } = screenshots(process.argv[2]);
const stub = await startStub({ port: 0 });

try {
  const { context, page } = await freshPage();
  await page.goto(stub.url);
  await page.waitForSelector('.row');
  await page.click('.nav-item:has-text("見積書 2026")');
  await page.waitForSelector('.row:has-text("単価表_2026.pdf")');
  // The folder is checked as it opens; the marks come in one by one.
  await page.waitForSelector('.lock-summary:not(:has-text("確認中"))');
  await shot(page, 's1-marks');
  await page.hover('.row:has-text("見積書_東都物産_v2.xlsx") .lock-mark');
  await shot(page, 's2-mark-tooltip', 1200);
  await page.click('.row:has-text("見積書_東都物産_v2.xlsx")', { button: 'right' });
  await page.waitForSelector('.menu');
  await shot(page, 's3-row-menu');
  await page.hover('.menu-item:has-text("その他のメニュー")');
  await page.waitForSelector('.submenu .menu-item:has-text("読み込み中")');
  await shot(page, 's4-loading', 50);
  await page.waitForSelector('.submenu .menu-item:has-text("InfoCage FileShell")');
  await page.hover('.submenu .menu-item:has-text("InfoCage FileShell")');
  await page.waitForSelector('.submenu .menu-item:has-text("解除(U)")');
  await shot(page, 's5-nested');
  await page.hover('.submenu .menu-item:has-text("詳細設定")');
  await shot(page, 's6-third-level');
  await page.click('.submenu .menu-item:has-text("解除(U)")');
  await page.waitForSelector('.status-message.ok');
  await shot(page, 's7-ran');
  // The configured release entry, by keyboard: the menu key, then the arrows.
  await page.click('.row:has-text("見積書_北斗工業.xlsx")');
  await page.keyboard.press('Shift+F10');
  await page.waitForSelector('.menu');
  await page.click('.menu-item:has-text("解除")');
  await page.waitForSelector('.status-message.ok');
  await page.waitForSelector('.lock-summary:not(:has-text("確認中"))');
  await shot(page, 's8-released-and-rechecked', 800);
  await page.click('.row:has-text("単価表_2026.pdf")', { button: 'right' });
  await page.click('.menu-item:has-text("解除")');
  await page.waitForSelector('.status-message:has-text("解除の必要がない")');
  await shot(page, 's9-nothing-to-release');
  await page.click('.toolbtn[aria-label="その他"]');
  await page.hover('.menu-item:has-text("解除の確認")');
  await page.waitForSelector('.submenu');
  await shot(page, 's10-mode');
  await page.click('.submenu .menu-item:has-text("確認ボタンを押したときだけ")');
  await page.waitForSelector('.lock-check');
  await shot(page, 's11-manual');
  await context.close();

  // A menu the desktop could not build.
  const second = await freshPage();
  await second.page.goto(stub.url);
  await second.page.waitForSelector('.row');
  await second.page.click('.nav-item:has-text("デスクトップ")').catch(() => {});
  await second.page.waitForSelector('.row');
  await second.page.click('.row:has-text("アーカイブ")', { button: 'right' });
  await second.page.hover('.menu-item:has-text("その他のメニュー")');
  await second.page.waitForSelector('.submenu .menu-item:not(:has-text("読み込み中"))');
  await shot(second.page, 's12-other-menu-desktop');
  await second.context.close();
} finally {
  await stub.close();
  cleanUp();
}
