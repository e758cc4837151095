// Starts the real zelmo_app in loopback mode from a temporary copy of the
// program folder, with private TEMP, runtime and home folders, and drives
// Chromium at it through playwright-core (installed with the page's tools).
import { spawn, spawnSync } from 'node:child_process';
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import {
  chmodSync,
  cpSync,
  mkdirSync,
  mkdtempSync,
  rmSync,
  statSync,
  writeFileSync,
  existsSync,
  readFileSync,
} from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const ROOT = path.resolve(here, '..', '..');
export const DIST = process.env.ZELMO_DIST_DIR ?? path.join(ROOT, 'dist');
const require = createRequire(path.join(ROOT, 'page', 'package.json'));
export const { chromium } = require('playwright-core');

export class ProgramFolder {
  constructor() {
    this.root = mkdtempSync(path.join(tmpdir(), 'zelmo-e2e-'));
    this.app = path.join(this.root, 'app');
    cpSync(DIST, this.app, { recursive: true });
    rmSync(path.join(this.app, 'zelmo_app.log'), { force: true });
    rmSync(path.join(this.app, 'zelmo_recent.txt'), { force: true });
    rmSync(path.join(this.app, 'zelmo_serve_port.txt'), { force: true });
    for (const d of ['temp', 'run', 'home', 'data']) mkdirSync(path.join(this.root, d));
    this.env = {
      ...process.env,
      TEMP: path.join(this.root, 'temp'),
      XDG_RUNTIME_DIR: path.join(this.root, 'run'),
      HOME: path.join(this.root, 'home'),
      // The Trash lives under the data folder: a private one per test.
      XDG_DATA_HOME: path.join(this.root, 'data'),
    };
    delete this.env.DISPLAY;
    delete this.env.WAYLAND_DISPLAY;
    this.children = [];
  }

  writeIni(text) {
    writeFileSync(path.join(this.app, 'zelmo_app.ini'), text);
  }

  log() {
    const p = path.join(this.app, 'zelmo_app.log');
    return existsSync(p) ? readFileSync(p, 'utf8') : '';
  }

  // Starts zelmo_app; resolves with its first stdout line (the page address)
  // when `waitForUrl`, else with the exit code.
  start(args, { waitForUrl = true } = {}) {
    const child = spawn(path.join(this.app, 'zelmo_app'), args, {
      env: this.env,
      cwd: this.root,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.children.push(child);
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('zelmo_app did not answer: ' + stderr)), 20000);
      if (waitForUrl) {
        let out = '';
        child.stdout.on('data', (d) => {
          out += d;
          const nl = out.indexOf('\n');
          if (nl >= 0) {
            clearTimeout(timer);
            resolve(out.slice(0, nl).trim());
          }
        });
      }
      child.on('exit', (code) => {
        clearTimeout(timer);
        if (waitForUrl) reject(new Error(`zelmo_app ended (${code}): ${stderr}`));
        else resolve(code);
      });
    });
  }

  close() {
    for (const c of this.children) if (c.exitCode === null) c.kill('SIGKILL');
    rmSync(this.root, { recursive: true, force: true });
  }
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// One program folder and one browser for a test file: made before its tests,
// closed after them. `take` receives both once they exist.
export function useProgram(take) {
  let folder;
  let browser;
  before(async () => {
    folder = new ProgramFolder();
    browser = await launchBrowser();
    take(folder, browser);
  });
  after(async () => {
    await browser?.close();
    folder?.close();
  });
}

// The list row that shows `name`.
export const row = (page, name) => page.locator('[role="option"]', { hasText: name }).first();

// A recorder program: writes its working folder and each argument on a line
// of its own into `out`. The record appears under its name only once
// complete, so a test never reads the file the shell has just created and
// not yet filled.
export function recorder(dir, name, out) {
  const p = path.join(dir, name);
  writeFileSync(
    p,
    `#!/bin/sh\n{ printf 'cwd=%s\\n' "$PWD"; for a in "$@"; do printf 'arg=%s\\n' "$a"; done; } > '${out}.part' && mv '${out}.part' '${out}'\n`,
  );
  chmodSync(p, 0o755);
  return p;
}

// The started program runs on its own; waits until it has written its record.
export async function record(file) {
  for (let i = 0; i < 200 && !existsSync(file); i++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(existsSync(file), `${path.basename(file)} was not started`);
  const lines = readFileSync(file, 'utf8').split('\n').filter(Boolean);
  return {
    cwd: lines.find((l) => l.startsWith('cwd='))?.slice(4),
    args: lines.filter((l) => l.startsWith('arg=')).map((l) => l.slice(4)),
  };
}

// Takes down a test FUSE mount. A reader blocked in the file system cannot be
// killed: abort the connection so every pending and later request fails, then
// unmount lazily and end the file system's process.
export function releaseFuse(mountPoint, fuse) {
  const dev = statSync(mountPoint, { throwIfNoEntry: false })?.dev;
  if (dev !== undefined) {
    const minor = (dev & 0xff) | ((dev >> 12) & ~0xff);
    const conns = '/sys/fs/fuse/connections';
    if (!existsSync(path.join(conns, String(minor)))) spawnSync('mount', ['-t', 'fusectl', 'none', conns]);
    try {
      writeFileSync(path.join(conns, String(minor), 'abort'), '1');
    } catch {}
  }
  spawnSync('fusermount3', ['-u', '-z', mountPoint]);
  fuse.kill('SIGKILL');
}
