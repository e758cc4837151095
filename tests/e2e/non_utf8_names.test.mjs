// File names that are not UTF-8 in the real program's list: a Shift_JIS name
// is drawn as its reading with a mark that says so, a name that is no
// Shift_JIS either keeps replacement marks, and renaming the first one
// without typing anything writes its reading as a UTF-8 name.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

// A path whose last name is given as raw bytes.
const rawPath = (dir, ...bytes) => Buffer.concat([Buffer.from(dir + '/'), ...bytes.map((b) => Buffer.from(b))]);

test('a Shift_JIS name shows its reading with a mark, and renaming it writes UTF-8', async () => {
  const dir = path.join(folder.root, 'home', '受信');
  mkdirSync(dir);
  // テスト.txt and 資料 in Shift_JIS; café.txt in Latin-1.
  writeFileSync(rawPath(dir, [0x83, 0x65, 0x83, 0x58, 0x83, 0x67], '.txt'), 'sjis');
  mkdirSync(rawPath(dir, [0x8e, 0x91, 0x97, 0xbf]));
  writeFileSync(rawPath(dir, 'caf', [0xe9], '.txt'), 'latin-1');
  writeFileSync(path.join(dir, '普通.txt'), 'utf-8');

  const url = await folder.start(['--serve', dir]);
  const page = await browser.newPage({ viewport: { width: 1000, height: 420 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);

  const note = 'この名前は UTF-8 ではありません（Windows の Shift_JIS として表示しています）';
  await row(page, 'テスト.txt').waitFor();
  await row(page, '資料').waitFor();
  await row(page, 'caf\uFFFD.txt').waitFor();
  for (const name of ['テスト.txt', '資料']) {
    const mark = row(page, name).locator('.name-mark');
    assert.equal(await mark.getAttribute('title'), note, name);
  }
  assert.match(
    (await row(page, 'caf\uFFFD.txt').locator('.name-mark').getAttribute('title')) ?? '',
    /^この名前は UTF-8 ではありません/,
  );
  assert.equal(await row(page, '普通.txt').locator('.name-mark').count(), 0);

  await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-non-utf8-names.png') });

  // F2 starts with the reading; Enter keeps it, as UTF-8 on the disk.
  await row(page, 'テスト.txt').click();
  await page.keyboard.press('F2');
  const input = page.locator('input.rename-input');
  await input.waitFor();
  assert.equal(await input.inputValue(), 'テスト.txt');
  await input.press('Enter');
  await page.waitForFunction(() =>
    [...document.querySelectorAll('[role="option"]')].some(
      (r) => r.textContent?.includes('テスト.txt') && !r.querySelector('.name-mark'),
    ),
  );
  assert.equal(readFileSync(path.join(dir, 'テスト.txt'), 'utf8'), 'sjis');
  assert.ok(
    !readdirSync(dir, { encoding: 'buffer' }).some((n) =>
      n.equals(Buffer.from([0x83, 0x65, 0x83, 0x58, 0x83, 0x67, 0x2e, 0x74, 0x78, 0x74])),
    ),
  );

  // A name without a reading is left alone when nothing was typed.
  await row(page, 'caf\uFFFD.txt').click();
  await page.keyboard.press('F2');
  await input.waitFor();
  await input.press('Enter');
  await input.waitFor({ state: 'detached' });
  assert.ok(readdirSync(dir, { encoding: 'buffer' }).some((n) => n.equals(Buffer.from('caf\xe9.txt', 'latin1'))));
  assert.deepEqual(errors, []);
});
