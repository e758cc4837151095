// Starts the Windows program (ZELMO_WINDOWS_APP) under Wine (ZELMO_WINE) from
// a program folder of its own, reads the page's address from its first line
// and calls the loopback API from this side. Every Wine process it starts is
// ended by close(), so none outlives its test.
import { spawn } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const ROOT = path.resolve(here, '..', '..');
export const APP = process.env.ZELMO_WINDOWS_APP;
export const WINE = process.env.ZELMO_WINE;

// A Linux path as the Windows program sees it: the Linux root is drive Z:.
export const winPath = (p) => 'Z:' + p.replaceAll('/', '\\');

// The page is built for both programs into the source tree's dist/; the
// Windows build stages a copy beside its executable when it exists.
function pageFile() {
  const staged = path.join(path.dirname(APP), '_internal', 'zelmo.html');
  return existsSync(staged) ? staged : path.join(ROOT, 'dist', '_internal', 'zelmo.html');
}

export class WineProgram {
  constructor() {
    if (!APP || !WINE || !process.env.WINEPREFIX)
      throw new Error('ZELMO_WINDOWS_APP, ZELMO_WINE and WINEPREFIX must be set (ctest --preset windows)');
    this.root = mkdtempSync(path.join(tmpdir(), 'zelmo-wine-'));
    this.app = path.join(this.root, 'app');
    this.work = path.join(this.root, 'work');
    const dist = path.dirname(APP);
    mkdirSync(path.join(this.app, '_internal'), { recursive: true });
    mkdirSync(this.work);
    mkdirSync(path.join(this.root, 'data'));
    copyFileSync(APP, path.join(this.app, 'zelmo_app.exe'));
    copyFileSync(path.join(dist, 'zelmo_app.ini'), path.join(this.app, 'zelmo_app.ini'));
    cpSync(path.join(dist, '_internal'), path.join(this.app, '_internal'), { recursive: true });
    copyFileSync(pageFile(), path.join(this.app, '_internal', 'zelmo.html'));
    this.env = {
      ...process.env,
      WINEDEBUG: '-all',
      DISPLAY: '',
      // Wine's Recycle Bin is the desktop's Trash under this folder.
      XDG_DATA_HOME: path.join(this.root, 'data'),
    };
    delete this.env.WAYLAND_DISPLAY;
    this.children = [];
  }

  log() {
    const p = path.join(this.app, 'zelmo_app.log');
    return existsSync(p) ? readFileSync(p, 'utf8') : '';
  }

  // Starts zelmo_app.exe with `args`. `firstLine`: a promise of its first
  // stdout line as written (with its line end); `exited`: of its exit code.
  start(args) {
    const child = spawn(WINE, [path.join(this.app, 'zelmo_app.exe'), ...args], {
      env: this.env,
      cwd: this.work,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.children.push(child);
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
    const firstLine = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('zelmo_app.exe did not answer: ' + stderr)), 60000);
      let out = '';
      child.stdout.on('data', (d) => {
        out += d;
        const nl = out.indexOf('\n');
        if (nl >= 0) {
          clearTimeout(timer);
          resolve(out.slice(0, nl + 1));
        }
      });
      exited.then((code) => {
        clearTimeout(timer);
        reject(new Error(`zelmo_app.exe ended (${code}): ${stderr}`));
      });
    });
    firstLine.catch(() => {});
    return { child, firstLine, exited, stderr: () => stderr };
  }

  // Ends every process started here and waits until each is gone, then
  // removes the folder.
  async close() {
    for (const c of this.children) {
      if (c.exitCode !== null || c.signalCode !== null) continue;
      const gone = new Promise((resolve) => c.once('exit', resolve));
      c.kill('SIGTERM');
      const timer = setTimeout(() => c.kill('SIGKILL'), 5000);
      await gone;
      clearTimeout(timer);
      c.stdout.destroy();
      c.stderr.destroy();
    }
    rmSync(this.root, { recursive: true, force: true });
  }
}

// The loopback API of one running program, from its address line.
export class Api {
  constructor(address) {
    const url = new URL(address.trim());
    this.origin = url.origin;
    this.token = url.searchParams.get('token');
  }

  async raw(method, args) {
    return fetch(`${this.origin}/api/${method}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${this.token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
  }

  // The method's answer; a call that does not answer 200 fails the test.
  async call(method, ...args) {
    const res = await this.raw(method, args);
    const body = await res.text();
    if (res.status !== 200) throw new Error(`${method} answered ${res.status}: ${body}`);
    return JSON.parse(body);
  }

  // Holds the page's event stream open (the page counts as loaded then) and
  // collects each event as [function name, arguments].
  async listen() {
    const controller = new AbortController();
    const res = await fetch(`${this.origin}/events?token=${this.token}`, { signal: controller.signal });
    if (res.status !== 200) throw new Error(`events answered ${res.status}`);
    const events = [];
    const waiters = [];
    (async () => {
      const decoder = new TextDecoder();
      let text = '';
      try {
        for await (const chunk of res.body) {
          text += decoder.decode(chunk, { stream: true });
          let end;
          while ((end = text.indexOf('\n\n')) >= 0) {
            const frame = text.slice(0, end);
            text = text.slice(end + 2);
            const data = frame
              .split('\n')
              .filter((l) => l.startsWith('data: '))
              .map((l) => l.slice(6))
              .join('\n');
            const call = /^(\w+)\((.*)\)$/s.exec(data);
            if (call) events.push([call[1], JSON.parse(`[${call[2]}]`)]);
          }
          for (const w of waiters.splice(0)) w();
        }
      } catch {
        // the stream was closed
      }
    })();
    return {
      events,
      // Resolves with the first event that `match` accepts.
      next: async (match, limitMs = 20000) => {
        const deadline = Date.now() + limitMs;
        for (;;) {
          const found = events.find(match);
          if (found) return found;
          if (Date.now() > deadline) throw new Error('no such event: ' + JSON.stringify(events));
          await new Promise((resolve) => {
            waiters.push(resolve);
            setTimeout(resolve, 250);
          });
        }
      },
      close: () => controller.abort(),
    };
  }
}
