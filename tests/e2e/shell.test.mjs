// The real program in loopback mode driven by Chromium: the page loads with
// the favourites of the settings file, ［設定を読み直す］ picks up a hand
// edit, and a second start with a folder opens a tab in the first.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

test('page, favourites, reload of the settings and hand-over of a second start', async () => {
  const work = path.join(folder.root, 'home', '営業部');
  const second = path.join(folder.root, '見積書');
  mkdirSync(work, { recursive: true });
  mkdirSync(second, { recursive: true });
  folder.writeIni(`[favorites]\r\n営業部 共有 = ${work}\r\n`);

  const url = await folder.start(['--serve']);
  assert.match(url, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}$/);

  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);

  const sidebar = page.locator('body');
  await sidebar.getByText('営業部 共有', { exact: true }).waitFor();
  await page.getByText('v1.34.0（1.34.0.073_20261102_123559）').waitFor();

  // A hand edit shows after ［設定を読み直す］.
  folder.writeIni(`[favorites]\r\n営業部 共有 = ${work}\r\n議事録 = ${second}\r\n`);
  await page.getByText('［設定を読み直す］', { exact: true }).click();
  await sidebar.getByText('議事録', { exact: true }).first().waitFor();

  // A second start hands its folder over and ends; the first opens a tab.
  const code = await folder.start([second], { waitForUrl: false });
  assert.equal(code, 0);
  await page.locator('[role="tab"]', { hasText: '見積書' }).first().waitFor({ timeout: 15000 });
  assert.match(folder.log(), /\[second\] タブを足しました: .*見積書/);

  await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-shell.png') });
  assert.deepEqual(errors, []);
});
