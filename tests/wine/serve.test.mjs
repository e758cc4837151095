// The Windows program under Wine in loopback mode, driven from this side over
// HTTP the way the page drives it: settings, Windows and Japanese folder
// listings, file work with Japanese names, paths past 260 characters, the
// clipboard on the window's thread, and the hand-over of a second start.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { Api, WineProgram, winPath } from './wine_program.mjs';

describe('zelmo_app.exe --serve', () => {
  let program;
  let api;
  let address;

  before(async () => {
    program = new WineProgram();
    const run = program.start(['--serve']);
    address = await run.firstLine;
    api = new Api(address);
  });
  after(async () => {
    await program?.close();
  });

  test('the address is the first line, ended as Windows ends lines', () => {
    assert.match(address, /^http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}\r\n$/);
  });

  test('settings and the start line name the program folder', async () => {
    const settings = await api.call('get_settings');
    assert.equal(settings.ini, winPath(path.join(program.app, 'zelmo_app.ini')));
    assert.equal(settings.version, 'v1.34.0（1.34.0.073_20261102_123559）');
    const drives = settings.drives.map((d) => d.path);
    assert.ok(drives.includes('C:\\') && drives.includes('Z:\\'), JSON.stringify(drives));
    assert.match(program.log(), /\[start\] v1\.34\.0 html=Z:\\.*\\_internal\\zelmo\.html serve\r\n/);
  });

  test('listing a Windows folder and a folder of Japanese names', async () => {
    const windows = await api.call('list_dir', 'C:\\windows');
    assert.equal(windows.path, 'C:\\windows');
    const system32 = windows.items.find((i) => i.name.toLowerCase() === 'system32');
    assert.ok(system32?.dir, 'C:\\windows lists system32 as a folder');

    const folder = path.join(program.work, '一覧');
    mkdirSync(path.join(folder, '資料フォルダ'), { recursive: true });
    writeFileSync(path.join(folder, '報告書（最終版）.txt'), '本文');
    const listed = await api.call('list_dir', winPath(folder));
    assert.equal(listed.path, winPath(folder));
    const byName = Object.fromEntries(listed.items.map((i) => [i.name, i]));
    assert.equal(byName['資料フォルダ']?.dir, true);
    assert.equal(byName['報告書（最終版）.txt']?.dir, false);
    assert.equal(byName['報告書（最終版）.txt']?.size, Buffer.byteLength('本文'));
  });

  test('new folder, rename, copy, move and delete with Japanese names', async () => {
    const base = path.join(program.work, '作業');
    mkdirSync(base);
    const src = path.join(base, '見積');
    const dest = path.join(base, '送付先');
    assert.equal(await api.call('make_folder', winPath(base), '見積'), '');
    assert.equal(await api.call('make_folder', winPath(base), '送付先'), '');
    assert.ok(existsSync(src) && existsSync(dest));
    writeFileSync(path.join(src, '見積書.txt'), '一式');

    assert.equal(await api.call('rename', winPath(path.join(src, '見積書.txt')), '御見積書.txt'), '');
    assert.deepEqual(readdirSync(src), ['御見積書.txt']);

    // A copy leaves the source; a second copy into the same folder is numbered.
    const file = winPath(path.join(src, '御見積書.txt'));
    let report = await api.call('paste', [file], winPath(dest), 'copy', 'rename');
    assert.deepEqual(report, { done: 1, errors: [], placed: [winPath(path.join(dest, '御見積書.txt'))] });
    report = await api.call('paste', [file], winPath(dest), 'copy', 'rename');
    assert.deepEqual(report, { done: 1, errors: [], placed: [winPath(path.join(dest, '御見積書 (2).txt'))] });
    assert.deepEqual(readdirSync(dest).sort(), ['御見積書 (2).txt', '御見積書.txt'].sort());
    assert.equal(readFileSync(path.join(dest, '御見積書 (2).txt'), 'utf8'), '一式');

    // A move takes the folder with it.
    report = await api.call('paste', [winPath(src)], winPath(dest), 'move', 'rename');
    assert.deepEqual(report, { done: 1, errors: [], placed: [winPath(path.join(dest, '見積'))] });
    assert.ok(!existsSync(src));
    assert.equal(readFileSync(path.join(dest, '見積', '御見積書.txt'), 'utf8'), '一式');

    // Deleting goes to the Recycle Bin: the items leave their folder.
    const gone = [path.join(dest, '御見積書 (2).txt'), path.join(dest, '見積')];
    assert.equal(await api.call('delete', gone.map(winPath)), '');
    assert.deepEqual(readdirSync(dest), ['御見積書.txt']);
    const trash = readdirSync(path.join(program.root, 'data', 'Trash', 'files'));
    assert.deepEqual(trash.sort(), ['御見積書 (2).txt', '見積'].sort());
  });

  // The chain is made through the program, one folder at a time, until its
  // Windows path is well past MAX_PATH.
  let deepTop;
  let deepest;
  test('a folder chain past 260 characters is made and listed', async () => {
    deepTop = path.join(program.work, '深い階層');
    mkdirSync(deepTop);
    let folder = deepTop;
    for (let level = 1; winPath(folder).length <= 300; ++level) {
      const name = `第${level}階層の長めのフォルダ名`;
      assert.equal(await api.call('make_folder', winPath(folder), name), '', winPath(folder));
      folder = path.join(folder, name);
    }
    deepest = folder;
    writeFileSync(path.join(deepest, '最下層.txt'), 'deep');

    const listed = await api.call('list_dir', winPath(deepest));
    assert.equal(listed.path, winPath(deepest));
    assert.deepEqual(
      listed.items.map((i) => i.name),
      ['最下層.txt'],
    );
  });

  test('a folder chain past 260 characters is copied whole', async () => {
    const copyTo = path.join(program.work, '写し');
    mkdirSync(copyTo);
    const report = await api.call('paste', [winPath(deepTop)], winPath(copyTo), 'copy', 'rename');
    assert.deepEqual(report, { done: 1, errors: [], placed: [winPath(path.join(copyTo, path.basename(deepTop)))] });
    const copied = path.join(copyTo, path.relative(program.work, deepest), '最下層.txt');
    assert.equal(readFileSync(copied, 'utf8'), 'deep');
  });

  test('the clipboard works on the window thread', async () => {
    const folder = path.join(program.work, 'クリップ');
    mkdirSync(folder);
    const files = ['一.txt', '二.txt'].map((n) => path.join(folder, n));
    for (const f of files) writeFileSync(f, 'x');

    assert.equal(await api.call('clip_set', files.map(winPath), 'move'), '');
    assert.deepEqual(await api.call('clip_get'), { paths: files.map(winPath), mode: 'move' });
    assert.equal(await api.call('clip_set', [files[0]].map(winPath), 'copy'), '');
    assert.deepEqual(await api.call('clip_get'), { paths: [winPath(files[0])], mode: 'copy' });
    assert.equal(await api.call('clip_clear'), '');
    assert.deepEqual(await api.call('clip_get'), { paths: [], mode: 'copy' });
  });

  test('a second start hands its folder to the running program and ends', async () => {
    const events = await api.listen();
    try {
      const folder = path.join(program.work, '引き継ぎ先');
      mkdirSync(folder);
      const second = program.start([winPath(folder)]);
      assert.equal(await second.exited, 0, second.stderr());
      const [, args] = await events.next(([name, args]) => name === 'qxOpen' && args[0] !== '');
      assert.deepEqual(args, [winPath(folder)]);
      assert.match(program.log(), /\[second\] タブを足しました: Z:\\.*\\引き継ぎ先\r\n/);
    } finally {
      events.close();
    }
  });
});

describe('zelmo_app.exe without --serve', () => {
  let program;
  before(() => {
    program = new WineProgram();
  });
  after(async () => {
    await program?.close();
  });

  test('serves the page all the same and says so in the log', async () => {
    const run = program.start([]);
    const api = new Api(await run.firstLine);
    const res = await fetch(`${api.origin}/?token=${api.token}`);
    assert.equal(res.status, 200);
    assert.match(await res.text(), /<html/i);
    assert.match(program.log(), /\[serve\] この版には窓がないため、ブラウザー向けにページを配信します\r\n/);
    assert.match(program.log(), / serve\r\n/);
  });
});

describe('zelmo_app.exe without its page', () => {
  let program;
  before(() => {
    program = new WineProgram();
  });
  after(async () => {
    await program?.close();
  });

  test('reports the failure on standard error and in the log', async () => {
    rmSync(path.join(program.app, '_internal', 'zelmo.html'));
    const run = program.start(['--serve']);
    assert.equal(await run.exited, 1);
    assert.match(run.stderr(), /ゼルモ — 起動できません[\s\S]*zelmo\.html が見つかりません/);
    assert.match(program.log(), /\[start\] 起動できません: zelmo\.html が見つかりません/);
  });
});
