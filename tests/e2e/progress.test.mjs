// A large paste from a share that delivers slowly (a FUSE file system whose
// every read waits) shows its progress, and 中止 or Escape stops it: the
// source stays whole and no partial file is left under any name. The name
// clash first asks with both sides' size and date; a stopped overwrite says
// that the old file is in the Trash.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { ProgramFolder, launchBrowser, releaseFuse, row } from './zelmo_server.mjs';

const HANG_FS = process.env.ZELMO_HANG_FS;
const BIG = 48 * 1024 * 1024;
let folder;
let browser;
let fuse;
let mountPoint;

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

before(async () => {
  folder = new ProgramFolder();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  if (fuse) {
    // End the program's copy first, so nothing is left waiting on the mount.
    folder?.close();
    folder = null;
    releaseFuse(mountPoint, fuse);
  }
  folder?.close();
});

test(
  'a slow paste shows its progress and stops on 中止 and on Escape',
  { skip: !HANG_FS || !existsSync('/dev/fuse') },
  async () => {
    // The mount lives outside the program folder, so removing that folder
    // never walks into it.
    mountPoint = path.join(tmpdir(), `zelmo-e2e-slow-${process.pid}`);
    mkdirSync(mountPoint, { recursive: true });
    const outside = statSync(mountPoint).dev;
    // "-s": one read at a time, so the copy takes many seconds.
    fuse = spawn(HANG_FS, [path.join(folder.root, 'release'), mountPoint, '-f', '-s'], { stdio: 'ignore' });
    for (let i = 0; i < 100 && statSync(mountPoint).dev === outside; i++) await sleep(50);
    assert.notEqual(statSync(mountPoint).dev, outside, 'the slow file system did not mount');
    const source = path.join(mountPoint, 'big', 'data.bin');

    const dest = path.join(folder.root, 'home', '受け取り');
    mkdirSync(dest);
    writeFileSync(path.join(dest, 'data.bin'), 'old');
    folder.writeIni('[behavior]\r\nauto_refresh_sec = 0\r\n');

    const url = await folder.start(['--serve', dest]);
    const page = await browser.newPage({
      viewport: { width: 1200, height: 760 },
    });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await row(page, 'data.bin').waitFor();

    // Copy the large file in a tab of the slow share, then paste in the first tab.
    assert.equal(await folder.start([path.dirname(source)], { waitForUrl: false }), 0);
    await page.locator('[role="tab"]', { hasText: 'big' }).first().waitFor();
    await page.locator('[role="tab"]', { hasText: 'big' }).first().click();
    await row(page, 'data.bin').waitFor();
    await row(page, 'data.bin').click();
    await page.keyboard.press('Control+C');
    await page.waitForFunction(() => document.body.innerText.includes('をコピーしました'));
    await page.locator('[role="tab"]', { hasText: '受け取り' }).first().click();

    let rounds = 0;
    const pasteOnce = async (stop, shot, same = 'rename') => {
      rounds += 1;
      await row(page, 'data.bin').click();
      await page.keyboard.press('Control+V');
      // The clash names both sides: the pasted one (older, 48 MB) and the one here (newer).
      const table = page.locator('.clash-table');
      await table.waitFor();
      const text = await table.innerText();
      assert.match(text, /48\.0 MB\s+2023\/11\/1[45]/);
      assert.match(text, /1 KB\s+\d{4}\/\d\d\/\d\d \d\d:\d\d\s*新しい/);
      if (shot)
        await page.screenshot({
          path: path.join(tmpdir(), 'zelmo-e2e-clash.png'),
        });
      await page.getByRole('button', { name: same === 'rename' ? '番号を付けて貼り付け' : '上書き' }).click();

      const dialog = page.locator('.progress-dialog');
      await dialog.waitFor({ timeout: 10000 });
      await dialog.locator('.progress-current', { hasText: 'data.bin' }).waitFor();
      await page.waitForFunction(() =>
        /\d+\.\d MB \/ 48\.0 MB/.test(document.querySelector('.progress-figures')?.textContent ?? ''),
      );
      // The window stays usable meanwhile: the list still takes a click.
      await row(page, 'data.bin').click();
      if (shot)
        await page.screenshot({
          path: path.join(tmpdir(), 'zelmo-e2e-progress.png'),
        });
      await stop(dialog);
      await dialog.waitFor({ state: 'detached', timeout: 10000 });
      await page.waitForFunction(() => document.body.innerText.includes('貼り付けを中止しました'));
      while (folder.log().match(/\[copy\/(rename|overwrite)\] 0件 → .*受け取り 中止/g)?.length !== rounds)
        await sleep(50);
      assert.equal(statSync(source).size, BIG);
      if (same === 'rename') {
        // Only the old file: no copy under its numbered name, no temporary file.
        assert.deepEqual(readdirSync(dest), ['data.bin']);
        assert.equal(readFileSync(path.join(dest, 'data.bin'), 'utf8'), 'old');
      } else {
        // The old file went to the Trash before the copy began, and the page says so.
        await page.waitForFunction(() => document.body.innerText.includes('置き換え前の項目はごみ箱にあります'));
        assert.deepEqual(readdirSync(dest), []);
        const trash = path.join(folder.root, 'data', 'Trash', 'files');
        assert.deepEqual(readdirSync(trash), ['data.bin']);
        assert.equal(readFileSync(path.join(trash, 'data.bin'), 'utf8'), 'old');
      }
    };

    await pasteOnce((dialog) => dialog.getByRole('button', { name: '中止' }).click(), true);
    await pasteOnce(async (dialog) => {
      await dialog.getByRole('button', { name: '中止' }).focus();
      await page.keyboard.press('Escape');
    }, false);
    await pasteOnce((dialog) => dialog.getByRole('button', { name: '中止' }).click(), false, 'overwrite');
    assert.deepEqual(errors, []);
  },
);
