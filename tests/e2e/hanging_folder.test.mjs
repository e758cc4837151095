// A folder on a file system that stops answering (a FUSE file system whose
// listing blocks) shows "応答がありません" in its tab while another tab still
// lists and refreshes normally.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { ProgramFolder, launchBrowser, releaseFuse, row } from './zelmo_server.mjs';

const HANG_FS = process.env.ZELMO_HANG_FS;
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
    releaseFuse(mountPoint, fuse);
  }
  folder?.close();
});

test(
  'a hanging folder answers in its own tab while another tab lists',
  { skip: !HANG_FS || !existsSync('/dev/fuse') },
  async () => {
    mountPoint = path.join(folder.root, 'share');
    mkdirSync(mountPoint);
    const outside = statSync(folder.root).dev;
    fuse = spawn(HANG_FS, [path.join(folder.root, 'release'), mountPoint, '-f'], { stdio: 'ignore' });
    for (let i = 0; i < 100 && statSync(mountPoint).dev === outside; i++) await sleep(50);
    assert.notEqual(statSync(mountPoint).dev, outside, 'the hanging file system did not mount');

    const work = path.join(folder.root, 'home', '作業');
    mkdirSync(work);
    writeFileSync(path.join(work, '日報.txt'), 'x');
    folder.writeIni('[behavior]\r\ntimeout_sec = 1\r\nauto_refresh_sec = 0\r\n');

    const url = await folder.start(['--serve', work]);
    const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
    await page.goto(url);
    await row(page, '日報.txt').waitFor();

    // The hanging folder opens in a new tab (handed over by a second start).
    const slow = path.join(mountPoint, 'slow');
    assert.equal(await folder.start([slow], { waitForUrl: false }), 0);
    await page.getByText('応答がありません', { exact: false }).first().waitFor({ timeout: 15000 });
    await page
      .getByRole('button', { name: /再試行/ })
      .first()
      .waitFor();

    // The other tab is still served at once, refresh included.
    await page.locator('[role="tab"]', { hasText: '作業' }).first().click();
    await row(page, '日報.txt').waitFor();
    writeFileSync(path.join(work, '週報.txt'), 'y');
    await page.keyboard.press('F5');
    await row(page, '週報.txt').waitFor({ timeout: 5000 });
    assert.match(folder.log(), /\[timeout\] .*slow（1秒）/);
    await page.screenshot({ path: path.join(folder.root, '..', 'zelmo-e2e-hanging.png') });
  },
);
