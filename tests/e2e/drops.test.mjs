// Files handed to the page the way the program hands them: qxDropIn for a
// drop on the window, from outside (copied, with the clash question) and
// from our own rows (moved, into the folder row let go on); and cut and
// paste, which in loopback mode without a display cannot use the system
// clipboard and must still work through the page's own.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

const status = (page, text) => page.locator('.status-message', { hasText: text }).waitFor();

test('drops copy in from outside and move our own rows; cut and paste without a system clipboard', async () => {
  const home = path.join(folder.root, 'home');
  const inbox = path.join(home, '受け取り');
  const keep = path.join(inbox, '保管');
  const outside = path.join(home, '外');
  mkdirSync(keep, { recursive: true });
  mkdirSync(outside);
  writeFileSync(path.join(inbox, '報告書.txt'), 'old');
  writeFileSync(path.join(outside, '報告書.txt'), 'new');
  writeFileSync(path.join(outside, '図面.pdf'), 'pdf');

  const url = await folder.start(['--serve', inbox]);
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await row(page, '報告書.txt').waitFor();

  // From outside: a copy into the folder on screen; the clashing name asks first.
  await page.evaluate(
    (paths) => window.qxDropIn(paths, false),
    [path.join(outside, '報告書.txt'), path.join(outside, '図面.pdf')],
  );
  await page.getByRole('button', { name: '上書き' }).click();
  await status(page, '2 個の項目をコピーしました');
  await row(page, '図面.pdf').waitFor();
  assert.equal(readFileSync(path.join(inbox, '報告書.txt'), 'utf8'), 'new');
  assert.ok(existsSync(path.join(outside, '図面.pdf')), 'a drop from outside copies, it does not move');

  // Our own row let go on the folder row 保管: moved into it.
  await row(page, '保管').dispatchEvent('drop');
  await page.evaluate((paths) => window.qxDropIn(paths, true), [path.join(inbox, '図面.pdf')]);
  await status(page, '1 個の項目を移動しました');
  await page.waitForFunction(() => !document.querySelector('.list-body')?.textContent?.includes('図面.pdf'));
  assert.ok(existsSync(path.join(keep, '図面.pdf')));
  assert.ok(!existsSync(path.join(inbox, '図面.pdf')));

  // Cut, into 保管, paste: the page's own clipboard stands in and the cut is used up.
  await row(page, '報告書.txt').click();
  await page.keyboard.press('Control+X');
  await status(page, '切り取りました');
  await row(page, '保管').dblclick();
  await row(page, '図面.pdf').waitFor();
  await page.locator('.list-body').focus();
  await page.keyboard.press('Control+V');
  await row(page, '報告書.txt').waitFor();
  assert.equal(readFileSync(path.join(keep, '報告書.txt'), 'utf8'), 'new');
  assert.ok(!existsSync(path.join(inbox, '報告書.txt')));
  await page.keyboard.press('Control+V');
  await status(page, 'クリップボードに貼り付けられるファイルがありません');

  assert.deepEqual(errors, []);
});
