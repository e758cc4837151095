// The preview pane, shortcuts to folders and the list export against the real
// program through Chromium: a picture is shown from the program's data
// address and one over the size limit is refused with the program's reason;
// the pane's state lands in the settings file; a Windows shortcut to a folder
// opens that folder inside the program, at once or after asking; exporting
// with no screen to show a save dialog on tells the user why nothing happens,
// and on a private desktop the workbook is written where the save dialog
// says, reads back in another program and goes to the default application.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { closeSync, mkdirSync, openSync, readFileSync, writeFileSync, ftruncateSync } from 'node:fs';
import path from 'node:path';
import { deflateSync } from 'node:zlib';
import { execFileSync } from 'node:child_process';
import { ProgramFolder, launchBrowser, record, recorder } from './zelmo_server.mjs';
import { answerDialog, privateDisplay } from './desktop.mjs';

// The row of exactly this name.
const named = (page, name) => page.locator(`[role="option"][data-name="${name}"]`);

// One program folder and browser per test: each test starts the program with
// settings of its own.
async function withProgram(setup, body) {
  const folder = new ProgramFolder();
  const browser = await launchBrowser();
  try {
    const dir = setup(folder);
    const url = await folder.start(['--serve', dir]);
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(url);
    await body({ folder, page, dir });
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
    folder.close();
  }
}

const iniValue = (folder, key) =>
  readFileSync(path.join(folder.app, 'zelmo_app.ini'), 'utf8').match(
    new RegExp(`^${key}\\s*=\\s*(.*?)\\r?$`, 'm'),
  )?.[1] ?? null;

async function iniBecomes(page, folder, key, value) {
  for (let i = 0; i < 200 && iniValue(folder, key) !== value; i++) await page.waitForTimeout(50);
  assert.equal(iniValue(folder, key), value, `${key} in the settings file`);
}

// A real 2×2 PNG: signature, IHDR, one IDAT of RGBA rows, IEND.
function pngBytes() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const len = Buffer.alloc(4);
    len.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([len, body, sum]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(2, 0);
  ihdr.writeUInt32BE(2, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  const row = [0, 255, 0, 0, 255, 0, 0, 255, 255];
  const raw = Buffer.from([...row, ...row]);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// A minimal Windows shortcut whose link info holds a local base path, in
// both the ANSI and the Unicode form (the long link info header).
function lnkBytes(target) {
  const u32 = (v) => {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(v >>> 0);
    return b;
  };
  const ansi = Buffer.from(target.replace(/[^\x20-\x7e]/g, '?') + '\0', 'latin1');
  const suffix = Buffer.from('\0', 'latin1');
  const wide = Buffer.from(target + '\0', 'utf16le');
  const wideSuffix = Buffer.from('\0', 'utf16le');
  const header = 0x24;
  const volume = Buffer.concat([u32(0x14), u32(3), u32(0x1234abcd), u32(0x10), u32(0)]);
  const volumeAt = header;
  const localAt = volumeAt + volume.length;
  const suffixAt = localAt + ansi.length;
  const localUnicodeAt = suffixAt + suffix.length;
  const suffixUnicodeAt = localUnicodeAt + wide.length;
  const body = Buffer.concat([volume, ansi, suffix, wide, wideSuffix]);
  const info = Buffer.concat([
    u32(header + body.length),
    u32(header),
    u32(0x1), // a local base path, no network share
    u32(volumeAt),
    u32(localAt),
    u32(0),
    u32(suffixAt),
    u32(localUnicodeAt),
    u32(suffixUnicodeAt),
    body,
  ]);
  const head = Buffer.alloc(0x4c);
  head.writeUInt32LE(0x4c, 0);
  Buffer.from('0114020000000000c000000000000046', 'hex').copy(head, 4);
  head.writeUInt32LE(0x80 | 0x2, 20); // Unicode strings, link info present
  return Buffer.concat([head, info, u32(0)]);
}

test('the preview pane shows a picture, refuses one over the limit with the reason, and is remembered', async () => {
  await withProgram(
    (folder) => {
      const dir = path.join(folder.root, 'home', '写真');
      mkdirSync(dir, { recursive: true });
      writeFileSync(path.join(dir, '小さい.png'), pngBytes());
      writeFileSync(path.join(dir, 'メモ.txt'), 'memo');
      // Just over one MiB without using the disk: a sparse file.
      const fd = openSync(path.join(dir, '大きい.png'), 'w');
      ftruncateSync(fd, 1024 * 1024 + 4096);
      closeSync(fd);
      folder.writeIni(`[window]\r\npreview = 0\r\npreview_max_mb = 1\r\n[behavior]\r\nauto_refresh_sec = 0\r\n`);
      return dir;
    },
    async ({ folder, page }) => {
      await named(page, '小さい.png').waitFor();
      // The rows carry the desktop's own icons: pictures the program drew from the icon theme.
      await page.waitForFunction(() => {
        const img = document.querySelector('[role="option"][data-name="メモ.txt"] img.file-icon');
        return img?.getAttribute('src')?.startsWith('data:image/png;base64,') && img.naturalWidth >= 32;
      });
      const pane = page.locator('aside.preview-pane');
      assert.equal(await pane.count(), 0);

      await named(page, '小さい.png').click();
      await page.keyboard.press('Alt+P');
      await pane.waitFor();
      await iniBecomes(page, folder, 'preview', '1');

      const img = pane.locator('.preview-stage img');
      await img.waitFor();
      assert.match((await img.getAttribute('src')) ?? '', /^data:image\/png;base64,/);
      // The picture really decodes: its pixel size is shown once loaded.
      await page.waitForFunction(() => document.querySelector('.preview-stage img')?.naturalWidth === 2);
      await pane.locator('.preview-name', { hasText: '小さい.png' }).waitFor();

      // Over the limit: the program's own reason, no picture.
      await named(page, '大きい.png').click();
      const refusal = pane.locator('.preview-error');
      await refusal.waitFor();
      assert.match(
        (await refusal.textContent()) ?? '',
        /^大きすぎるので表示しません（1\.0 MB ＞ ini の preview_max_mb = 1）$/,
      );
      assert.equal(await pane.locator('.preview-stage img').count(), 0);

      // Not a picture: neither a picture nor an error.
      await named(page, 'メモ.txt').click();
      await pane.locator('.preview-name', { hasText: 'メモ.txt' }).waitFor();
      await pane.locator('.preview-error').waitFor({ state: 'detached' });
      assert.equal(await pane.locator('.preview-stage img').count(), 0);

      // Closed from its own button: gone, and written so.
      await pane.getByRole('button', { name: 'プレビューを閉じる' }).click();
      await pane.waitFor({ state: 'detached' });
      await iniBecomes(page, folder, 'preview', '0');

      // A reload with the pane on opens it again.
      await page.keyboard.press('Alt+P');
      await pane.waitFor();
      await iniBecomes(page, folder, 'preview', '1');
      await page.reload();
      await named(page, '小さい.png').waitFor();
      await pane.waitFor();
    },
  );
});

const shortcutCases = [
  { mode: 'app', asks: false },
  { mode: 'ask', asks: true },
];

for (const { mode, asks } of shortcutCases) {
  test(`with lnk_folder = ${mode} a shortcut to a folder opens that folder inside the program`, async () => {
    await withProgram(
      (folder) => {
        const home = path.join(folder.root, 'home');
        const target = path.join(home, '資料 2026');
        mkdirSync(target, { recursive: true });
        writeFileSync(path.join(target, '報告書.txt'), 'report');
        const dir = path.join(home, '机');
        mkdirSync(dir);
        writeFileSync(path.join(dir, '資料へのショートカット.lnk'), lnkBytes(target));
        folder.writeIni(`[behavior]\r\nlnk_folder = ${mode}\r\nauto_refresh_sec = 0\r\n`);
        return dir;
      },
      async ({ folder, page }) => {
        const shortcut = named(page, '資料へのショートカット.lnk');
        await shortcut.waitFor();
        await shortcut.dblclick();
        if (asks) {
          const question = page.getByRole('dialog').or(page.getByRole('alertdialog'));
          await question.filter({ hasText: 'はフォルダへのショートカットです' }).waitFor();
          assert.match((await question.textContent()) ?? '', /資料 2026/);
          await page.getByRole('button', { name: 'ゼルモで開く' }).click();
        }
        await named(page, '報告書.txt').waitFor();
        await page.locator('.address').filter({ hasText: '資料 2026' }).first().waitFor();
      },
    );
  });
}

test('exporting the list with no screen for a save dialog tells the user why', async () => {
  await withProgram(
    (folder) => {
      const dir = path.join(folder.root, 'home', '一覧');
      mkdirSync(dir, { recursive: true });
      writeFileSync(path.join(dir, '見積.txt'), 'x');
      folder.writeIni(`[behavior]\r\nauto_refresh_sec = 0\r\n`);
      return dir;
    },
    async ({ folder, page }) => {
      await named(page, '見積.txt').waitFor();
      await page.getByRole('button', { name: 'その他', exact: true }).click();
      await page.getByRole('menuitem', { name: '一覧をExcelに書き出す' }).click();
      const said = page.locator('.status-message.error', { hasText: '保存先を選べません' });
      await said.waitFor();
      assert.equal(await said.textContent(), '保存先を選べません: 画面がないため、この操作はできません');
      // Nothing written anywhere the user would look.
      assert.doesNotMatch(folder.log(), /\[xlsx\]/);
    },
  );
});

test('on a desktop the list is written where the save dialog says and handed to the default application', async () => {
  const display = await privateDisplay();
  let out;
  let viewed;
  await withProgram(
    (folder) => {
      const dir = path.join(folder.root, 'home', '一覧');
      mkdirSync(dir, { recursive: true });
      writeFileSync(path.join(dir, '見積.txt'), 'x');
      writeFileSync(path.join(dir, '請求書.txt'), 'yy');
      mkdirSync(path.join(dir, '過去分'));
      // The desktop's default for workbooks is a recorder, and so are the
      // openers further down the line: nothing real is started.
      const bin = path.join(folder.root, 'bin');
      mkdirSync(bin);
      viewed = path.join(bin, 'viewer.rec');
      const viewer = recorder(bin, 'viewer.sh', viewed);
      recorder(bin, 'xdg-open', path.join(bin, 'xdg-open.rec'));
      recorder(bin, 'gio', path.join(bin, 'gio.rec'));
      const apps = path.join(folder.env.XDG_DATA_HOME, 'applications');
      mkdirSync(apps, { recursive: true });
      const sheet = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';
      writeFileSync(
        path.join(apps, 'zelmo-test-viewer.desktop'),
        `[Desktop Entry]\nType=Application\nName=Viewer\nExec=${viewer} %f\nMimeType=${sheet};\n`,
      );
      const config = path.join(folder.env.HOME, '.config');
      mkdirSync(config, { recursive: true });
      writeFileSync(path.join(config, 'mimeapps.list'), `[Default Applications]\n${sheet}=zelmo-test-viewer.desktop\n`);
      folder.env = {
        ...folder.env,
        DISPLAY: display,
        XDG_CONFIG_HOME: config,
        PATH: `${bin}:${process.env.PATH}`,
      };
      mkdirSync(path.join(folder.root, 'out'));
      out = path.join(folder.root, 'out', 'list.xlsx');
      folder.writeIni(`[behavior]\nauto_refresh_sec = 0\n`);
      return dir;
    },
    async ({ folder, page }) => {
      await named(page, '見積.txt').waitFor();
      await page.getByRole('button', { name: 'その他', exact: true }).click();
      await page.getByRole('menuitem', { name: '一覧をExcelに書き出す' }).click();
      await answerDialog(display, '保存', out);
      const said = page.locator('.status-message', { hasText: 'Excel に書き出しました' });
      await said.waitFor({ timeout: 60000 });
      assert.equal(await said.textContent(), `Excel に書き出しました（3 件）: ${out}`);

      // The names as the list shows them, read back by another program.
      const names = execFileSync(
        '/usr/bin/python3',
        [
          '-c',
          [
            'import sys, openpyxl',
            'ws = openpyxl.load_workbook(sys.argv[1])["一覧"]',
            'col = [c.value for c in ws["A"]]',
            'start = col.index("名前") + 1',
            'print("\\n".join(str(v) for v in col[start:start + 3]))',
          ].join('\n'),
          out,
        ],
        { encoding: 'utf8' },
      );
      assert.deepEqual(names.trim().split('\n'), ['過去分', '見積.txt', '請求書.txt']);

      // And opened with the desktop's default application.
      assert.deepEqual((await record(viewed)).args, [out]);
      assert.match(folder.log(), /\[xlsx\] 3件 → /);
    },
  );
});
