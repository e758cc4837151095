// Symbolic links in the real program's list: a link to a folder is listed and
// opened as a folder, inside the program, with the link arrow on its icon; a
// link whose target is gone is greyed with a tooltip, and opening it says so
// instead of handing it to the desktop.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

// The row of exactly this name ("資料" is also the start of "資料へのリンク").
const named = (page, name) => page.locator(`[role="option"][data-name="${name}"]`);

test('a linked folder opens inside and a dangling link is greyed and explained', async () => {
  const dir = path.join(folder.root, 'home', '共有');
  mkdirSync(path.join(dir, '資料'), { recursive: true });
  writeFileSync(path.join(dir, '資料', '報告.txt'), 'report');
  writeFileSync(path.join(dir, 'メモ.txt'), 'memo');
  symlinkSync('資料', path.join(dir, '資料へのリンク'));
  symlinkSync('メモ.txt', path.join(dir, 'メモへのリンク.txt'));
  symlinkSync('消えたフォルダ', path.join(dir, '古いリンク'));

  const url = await folder.start(['--serve', dir]);
  const page = await browser.newPage({ viewport: { width: 1000, height: 420 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);

  const linked = named(page, '資料へのリンク');
  const broken = named(page, '古いリンク');
  await linked.waitFor();
  // Listed as a folder, with the arrow; plain entries have none.
  assert.equal(await linked.getAttribute('data-dir'), '1');
  assert.match((await linked.locator('.col-type').textContent()) ?? '', /フォルダ/);
  assert.equal(await linked.locator('.link-mark').count(), 1);
  assert.equal(await named(page, 'メモへのリンク.txt').locator('.link-mark').count(), 1);
  assert.equal(
    await named(page, 'メモへのリンク.txt').locator('.col-size').textContent(),
    await named(page, 'メモ.txt').locator('.col-size').textContent(),
  );
  assert.equal(await named(page, '資料').locator('.link-mark').count(), 0);
  // The dangling link: greyed, marked, and its tooltip says why.
  assert.match((await broken.getAttribute('class')) ?? '', /\bbroken-link\b/);
  assert.equal(await broken.locator('.link-mark').count(), 1);
  assert.equal(await broken.getAttribute('title'), '古いリンク\nリンク先が見つかりません');
  assert.equal(await named(page, 'メモへのリンク.txt').getAttribute('title'), 'メモへのリンク.txt');
  const opacity = await broken.locator('.name-text').evaluate((e) => Number(getComputedStyle(e).opacity));
  assert.ok(opacity < 1, `opacity ${opacity}`);

  await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-links.png') });

  // A double-click enters the linked folder under the link's own path.
  await linked.dblclick();
  await page.locator('.address').filter({ hasText: '資料へのリンク' }).first().waitFor();
  await named(page, '報告.txt').waitFor();

  // Back in the folder, Enter on the link enters it too.
  await page.keyboard.press('Backspace');
  await linked.waitFor();
  await linked.click();
  await page.keyboard.press('Enter');
  await named(page, '報告.txt').waitFor();
  await page.keyboard.press('Backspace');

  // The dangling link is explained, not handed to the desktop.
  await broken.dblclick();
  const dialog = page.getByRole('alertdialog');
  await dialog.filter({ hasText: '「古いリンク」のリンク先が見つかりません' }).waitFor();
  await page.getByRole('button', { name: 'OK' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.doesNotMatch(folder.log(), /古いリンク/);
  assert.deepEqual(errors, []);
});
