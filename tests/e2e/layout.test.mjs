// The window's layout in narrow and wide windows, in the real program through
// Chromium: breadcrumbs fold into "…" and its menu opens a folded folder,
// many tabs scroll with ＋ in sight, the keyboard stays on the list after a
// column header, the favourites star and the その他 menu, hidden columns
// survive a reload, Ctrl+Shift+T reopens a
// closed tab, and renaming to another extension asks first.
// With ZELMO_SHOTS_DIR set it also leaves screenshots at 640, 1024 and 1600
// pixels wide, to be looked at by eye.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { row, useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

const DEPTH = ['共有資料', '2026年度', '営業部', '第3四半期', '顧客別', '株式会社サンプル商事', '見積書と請求書'];
let url;
let deep;

async function program() {
  if (url) return url;
  deep = path.join(folder.root, 'home', ...DEPTH);
  mkdirSync(deep, { recursive: true });
  const files = {
    '報告書.docx': 'x'.repeat(12000),
    '売上データ_2026年度第3四半期_確定版.xlsx': 'x'.repeat(250000),
    'メモ.txt': 'memo',
    README: 'r',
  };
  for (const [n, t] of Object.entries(files)) writeFileSync(path.join(deep, n), t);
  mkdirSync(path.join(deep, '資料.old'));
  // Every page starts in the deep folder, however many the tests open.
  folder.writeIni(`[behavior]\r\nstart_folder = ${deep}\r\nauto_refresh_sec = 0\r\n`);
  url = await folder.start(['--serve', deep]);
  return url;
}

async function open(width, height = 600) {
  const page = await browser.newPage({ viewport: { width, height } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(await program());
  await row(page, '売上データ_2026年度第3四半期_確定版.xlsx').waitFor();
  return { page, errors };
}

const activeIsList = (page) => page.evaluate(() => document.activeElement?.classList.contains('list-body'));
const tabCount = (page) => page.locator('.tab').count();
const lastCrumb = (page) => page.locator('.crumbs > .crumb.last');

test('breadcrumbs fold at 640 px and the … menu opens a folded folder', async () => {
  const { page, errors } = await open(640);
  const more = page.locator('.crumbs > .crumb-more');
  await more.waitFor();
  // The folder shown is whole, not cut short.
  assert.equal(await lastCrumb(page).textContent(), '見積書と請求書');
  assert.ok(await lastCrumb(page).evaluate((e) => e.scrollWidth <= e.clientWidth));
  // Nothing spills out of the address bar.
  assert.ok(await page.locator('.crumbs').evaluate((e) => e.scrollWidth <= e.clientWidth + 1));
  const box = await page.locator('.address').boundingBox();
  assert.ok(box.width >= 200, `the address bar is ${box.width} px wide`);

  await more.click();
  await page.getByRole('menuitem', { name: '営業部' }).click();
  await page.waitForFunction(() => document.querySelector('.crumbs > .crumb.last')?.textContent === '営業部');
  await row(page, '第3四半期').waitFor();
  assert.ok(await activeIsList(page), 'the list has the focus after the … menu');

  // The status bar's cells carry their whole text as a tooltip, for when they are cut short.
  const cell = page.locator('.statusbar .status-cell').first();
  assert.equal(await cell.getAttribute('title'), await cell.textContent());

  // Wide, nothing folds.
  await page.setViewportSize({ width: 1600, height: 600 });
  await page.waitForFunction(() => !document.querySelector('.crumbs > .crumb-more'));
  assert.deepEqual(errors, []);
  await page.close();
});

test('many tabs scroll between arrows, ＋ stays in sight, Ctrl+Shift+T reopens a closed tab', async () => {
  const { page, errors } = await open(640);
  for (let i = 0; i < 10; i++) await page.keyboard.press('Control+T');
  await page.waitForFunction(() => document.querySelectorAll('.tab').length === 11);
  const strip = page.locator('.tabs');
  await page.locator('.tab-scroll.left').waitFor();
  const plus = await page.locator('.tab-new').boundingBox();
  assert.ok(plus.x + plus.width <= 640, '＋ is in the window');
  // The new tab is the active one, and in view.
  const active = await page.locator('.tab.active').boundingBox();
  const view = await strip.boundingBox();
  assert.ok(active.x >= view.x - 1 && active.x + active.width <= view.x + view.width + 1, 'active tab in view');
  assert.ok(
    await page
      .locator('.tab')
      .first()
      .evaluate((e) => e.getBoundingClientRect().width >= 120),
  );

  const left = () => strip.evaluate((e) => e.scrollLeft);
  const atEnd = await left();
  assert.ok(atEnd > 0);
  await page.locator('.tab-scroll.left').click();
  await page.waitForFunction((x) => document.querySelector('.tabs').scrollLeft < x, atEnd);
  const afterArrow = await left();
  await strip.hover();
  await page.mouse.wheel(0, 300);
  await page.waitForFunction((x) => document.querySelector('.tabs').scrollLeft > x, afterArrow);

  // The first tab goes up a level and is closed; Ctrl+Shift+T brings it back
  // where it stood, with its history.
  const up = '株式会社サンプル商事';
  const shows = (name) =>
    page.waitForFunction((n) => document.querySelector('.crumbs > .crumb.last')?.textContent === n, name);
  await page.locator('.tab').first().click();
  await page.keyboard.press('Alt+ArrowUp');
  await shows(up);
  await page.keyboard.press('Control+W');
  await page.waitForFunction(() => document.querySelectorAll('.tab').length === 10);
  await shows('見積書と請求書');
  await page.keyboard.press('Control+Shift+T');
  await page.waitForFunction(() => document.querySelectorAll('.tab').length === 11);
  await shows(up);
  assert.ok(
    await page
      .locator('.tab')
      .first()
      .evaluate((e) => e.classList.contains('active')),
  );
  await row(page, '見積書と請求書').waitFor();
  await page.keyboard.press('Alt+ArrowLeft');
  await shows('見積書と請求書');
  assert.equal(await tabCount(page), 11);
  assert.deepEqual(errors, []);
  await page.close();
});

test('after a column header or a toolbar button the arrows move the selection', async () => {
  const { page, errors } = await open(1024);
  const selected = () => page.locator('[role="option"][aria-selected="true"]').getAttribute('data-name');
  await row(page, 'メモ.txt').click();
  await page.locator('.list-col.col-size').click();
  await page.locator('.list-col.col-size.sorted').waitFor();
  assert.ok(await activeIsList(page), 'the list has the focus after a header click');
  const before = await page.locator('[role="option"][aria-selected="true"]').getAttribute('data-row');
  await page.keyboard.press('ArrowDown');
  await page.waitForFunction(
    (b) =>
      document.querySelector('[role="option"][aria-selected="true"]')?.getAttribute('data-row') ===
      String(Number(b) + 1),
    before,
  );
  const name = await selected();
  await page.getByRole('button', { name: '最新の情報に更新' }).click();
  assert.ok(await activeIsList(page), 'the list has the focus after a toolbar button');
  // The folder read again keeps its selection; the arrow is pressed once the read is over.
  await page.waitForTimeout(300);
  await page.waitForFunction(() => !document.querySelector('.tab.active .spinner'));
  await page.keyboard.press('ArrowUp');
  await page.waitForFunction((n) => {
    const s = document.querySelector('[role="option"][aria-selected="true"]');
    return s && s.getAttribute('data-name') !== n;
  }, name);
  assert.deepEqual(errors, []);
  await page.close();
});

test('after the favourites star and the その他 menu the keyboard is back on the list', async () => {
  const { page, errors } = await open(1366);
  await row(page, 'メモ.txt').click();
  const arrowsWork = async (what) => {
    assert.ok(await activeIsList(page), `the list has the focus ${what}`);
    // A listing read again (hidden files shown) has no row selected.
    const before = await page.evaluate(
      () => document.querySelector('[role="option"][aria-selected="true"]')?.getAttribute('data-row') ?? null,
    );
    await page.keyboard.press(before === null || before === '0' ? 'ArrowDown' : 'ArrowUp');
    await page.waitForFunction((b) => {
      const now = document.querySelector('[role="option"][aria-selected="true"]')?.getAttribute('data-row');
      return now !== undefined && now !== b;
    }, before);
  };

  const more = page.getByRole('button', { name: 'その他' });
  await more.click();
  await page.getByRole('menuitem', { name: 'バージョン情報' }).waitFor();
  await page.keyboard.press('Escape');
  await arrowsWork('after the その他 menu is closed');
  // Chosen twice, so that the setting ends as it began.
  for (const time of ['first', 'second']) {
    await more.click();
    await page.getByRole('menuitem', { name: '隠しファイルを表示' }).click();
    await page.getByRole('menuitem').first().waitFor({ state: 'detached' });
    // The folder is read again and its rows come back with nothing selected.
    await page.waitForFunction(
      () =>
        document.querySelector('[role="option"]') !== null &&
        document.querySelector('[role="option"][aria-selected="true"]') === null,
    );
    await arrowsWork(`after a choice in the その他 menu (${time})`);
  }

  // Not a favourite yet: the star asks for a name in a dialog.
  await page.getByRole('button', { name: 'お気に入りに追加', exact: true }).click();
  await page.getByRole('button', { name: '追加', exact: true }).click();
  await page.getByRole('button', { name: 'お気に入りに登録済み' }).waitFor();
  await arrowsWork('after the star added the folder');
  // A favourite already: the star opens its menu.
  await page.getByRole('button', { name: 'お気に入りに登録済み' }).click();
  await page.getByRole('menuitem', { name: '名前の変更…' }).waitFor();
  await page.keyboard.press('Escape');
  await arrowsWork('after the star menu is closed');
  assert.deepEqual(errors, []);
  await page.close();
});

test('columns are hidden from the header menu and stay hidden after a reload; size never clips', async () => {
  const { page, errors } = await open(640);
  // At 640 px the size column is whole inside the list.
  const list = await page.locator('.list-body').boundingBox();
  const size = await row(page, '売上データ_2026年度第3四半期_確定版.xlsx').locator('.col-size').boundingBox();
  assert.ok(size.x + size.width <= list.x + list.width, 'the size column is inside the list');
  assert.equal(await page.locator('.list-body').evaluate((e) => e.scrollWidth <= e.clientWidth), true);

  await page.locator('.list-col.col-type').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '名前' }).waitFor();
  assert.equal(await page.getByRole('menuitem', { name: '名前' }).getAttribute('aria-disabled'), 'true');
  await page.getByRole('menuitem', { name: '種類' }).click();
  await page.waitForFunction(() => !document.querySelector('.list-col.col-type'));
  assert.equal(await row(page, 'メモ.txt').locator('.col-type').isVisible(), false);

  // A dragged width is kept as well.
  const grip = page.locator('.list-col.col-date .col-grip');
  const g = await grip.boundingBox();
  const dateBefore = (await page.locator('.list-col.col-date').boundingBox()).width;
  await page.mouse.move(g.x + g.width / 2, g.y + g.height / 2);
  await page.mouse.down();
  await page.mouse.move(g.x + g.width / 2 - 30, g.y + g.height / 2, { steps: 4 });
  await page.mouse.up();
  const dateAfter = (await page.locator('.list-col.col-date').boundingBox()).width;
  assert.ok(Math.abs(dateAfter - dateBefore - 30) <= 1, `date column ${dateBefore} → ${dateAfter}`);

  await page.reload();
  await row(page, '報告書.docx').waitFor();
  assert.equal(await page.locator('.list-col.col-type').count(), 0);
  const dateReloaded = (await page.locator('.list-col.col-date').boundingBox()).width;
  assert.ok(Math.abs(dateReloaded - dateAfter) <= 1);

  await page.locator('.list-col.col-name').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '種類' }).click();
  await page.locator('.list-col.col-type').waitFor();
  await page.locator('.list-col.col-name').click({ button: 'right' });
  await page.getByRole('menuitem', { name: '列の幅を元に戻す' }).click();
  assert.deepEqual(errors, []);
  await page.close();
});

test('renaming a file to another extension asks first; folders and names without one do not', async () => {
  const { page, errors } = await open(1024);
  const rename = async (from, to) => {
    await row(page, from).click();
    await page.keyboard.press('F2');
    const input = page.locator('input.rename-input');
    await input.waitFor();
    await input.fill(to);
    await input.press('Enter');
  };
  const question = page
    .getByRole('alertdialog')
    .filter({ hasText: '拡張子を変更すると、ファイルが使えなくなる可能性があります。' });

  // The question holds the keyboard, with はい first as in Explorer; Escape keeps the old name.
  await rename('報告書.docx', '報告書.pdf');
  await question.waitFor();
  await page.waitForFunction(() => document.activeElement?.textContent === 'はい');
  await page.keyboard.press('Escape');
  await question.waitFor({ state: 'detached' });
  assert.ok(existsSync(path.join(deep, '報告書.docx')));

  await rename('報告書.docx', '報告書.pdf');
  await question.waitFor();
  await page.getByRole('button', { name: 'いいえ' }).click();
  await question.waitFor({ state: 'detached' });
  assert.ok(await activeIsList(page), 'the list has the focus after the dialog');
  assert.ok(existsSync(path.join(deep, '報告書.docx')));
  assert.ok(!existsSync(path.join(deep, '報告書.pdf')));

  await rename('報告書.docx', '報告書.pdf');
  await question.waitFor();
  await page.waitForFunction(() => document.activeElement?.textContent === 'はい');
  await page.keyboard.press('Enter');
  await row(page, '報告書.pdf').waitFor();
  assert.ok(existsSync(path.join(deep, '報告書.pdf')));

  // No question: a folder, a name that had no extension, the same extension.
  for (const [from, to] of [
    ['資料.old', '資料.new'],
    ['README', 'README.md'],
    ['メモ.txt', '議事メモ.txt'],
  ]) {
    await rename(from, to);
    await row(page, to).waitFor();
    assert.equal(await question.count(), 0, `${from} → ${to} asked`);
    assert.ok(existsSync(path.join(deep, to)));
  }
  assert.deepEqual(errors, []);
  await page.close();
});

test('screenshots at 640, 1024 and 1600 px wide', { skip: !process.env.ZELMO_SHOTS_DIR }, async () => {
  for (const width of [640, 1024, 1600]) {
    const { page, errors } = await open(width, 640);
    for (let i = 0; i < 9; i++) {
      await page.keyboard.press('Control+T');
      await page.keyboard.press('Control+L');
      await page.keyboard.type(path.join(folder.root, 'home', ...DEPTH.slice(0, 1 + (i % DEPTH.length))));
      await page.keyboard.press('Enter');
    }
    await page.keyboard.press('Control+1');
    await row(page, '売上データ_2026年度第3四半期_確定版.xlsx').click();
    await page.waitForTimeout(300);
    await page.screenshot({ path: path.join(process.env.ZELMO_SHOTS_DIR, `layout-${width}.png`) });
    assert.deepEqual(errors, []);
    await page.close();
  }
});
