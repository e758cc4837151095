// The Windows installer under Wine, as an administrator runs it on twenty
// PCs: the one self-unpacking file with its settings file beside it, silent,
// into a folder named with an environment variable; then again as an update
// over the user's settings; and its version line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { WINE, winPath } from './wine_program.mjs';

const INSTALLER = process.env.ZELMO_WINDOWS_INSTALLER;

function run(dir, args, env) {
  return new Promise((resolve, reject) => {
    const child = spawn(WINE, [path.join(dir, 'zelmo_setup.exe'), ...args], {
      env: { ...process.env, WINEDEBUG: '-all', DISPLAY: '', ...env },
      cwd: dir,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let err = '';
    child.stdout.on('data', (d) => (out += d));
    child.stderr.on('data', (d) => (err += d));
    const timer = setTimeout(() => child.kill('SIGKILL'), 120000);
    child.on('error', reject);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, lines: out.split(/\r?\n/), err });
    });
  });
}

test('the Windows installer installs silently, then updates over the user settings', { skip: !INSTALLER }, async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'zelmo-wine-setup-'));
  try {
    const target = path.join(root, 'tools', 'ゼルモ');
    const env = { ZELMO_TEST_TOOLS: winPath(path.join(root, 'tools')) };
    copyFileSync(INSTALLER, path.join(root, 'zelmo_setup.exe'));
    writeFileSync(
      path.join(root, 'zelmo_setup.ini'),
      '[settings]\r\ninstall_dir = "%ZELMO_TEST_TOOLS%\\ゼルモ"\r\ndesktop_shortcut = no\r\nstartmenu_shortcut = no\r\n',
    );

    const version = await run(root, ['-V', '/S'], env);
    assert.equal(version.code, 0);
    assert.equal(version.lines[0], 'ゼルモ インストーラ v1.2.0');
    assert.equal(existsSync(target), false);

    let r = await run(root, ['/S'], env);
    assert.equal(r.code, 0, r.err);
    assert.equal(r.lines[0], `インストール先: ${winPath(target)}`);
    assert.ok(r.lines.includes('完了しました。'), r.lines.join('\n'));
    for (const f of [
      'zelmo_app.exe',
      'zelmo_app.ini',
      path.join('_internal', 'zelmo.html'),
      path.join('_internal', 'feedback.ini'),
    ])
      assert.ok(existsSync(path.join(target, f)), f);

    // The user's settings lack a key the new version brings.
    const ini = path.join(target, 'zelmo_app.ini');
    writeFileSync(ini, readFileSync(ini, 'utf8').replace(/^timeout_sec = .*\r?\n/m, ''));
    r = await run(root, ['--silent'], env);
    assert.equal(r.code, 0, r.err);
    assert.ok(r.lines.includes('　既存を残す: zelmo_app.ini'), r.lines.join('\n'));
    assert.match(readFileSync(ini, 'utf8'), /^timeout_sec = /m);
    assert.ok(existsSync(ini + '.配布時'));
    assert.ok(readdirSync(target).some((n) => n.startsWith('zelmo_app.ini.bak_')));
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
