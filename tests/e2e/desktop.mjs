// A private desktop for tests that need one: an X server of their own, so
// the program's GTK dialogs, clipboard and screen can be used and answered
// without touching any other display.
import { after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';

let xvfb;

// Starts the test file's X server (1280×800, once) and answers its DISPLAY.
export async function privateDisplay() {
  if (xvfb) return xvfb.display;
  for (let n = 180 + (process.pid % 50); n < 260; n++) {
    if (existsSync(`/tmp/.X11-unix/X${n}`) || existsSync(`/tmp/.X${n}-lock`)) continue;
    const child = spawn('Xvfb', [`:${n}`, '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
    xvfb = { child, display: `:${n}` };
    for (let i = 0; i < 100 && !existsSync(`/tmp/.X11-unix/X${n}`); i++) await new Promise((r) => setTimeout(r, 50));
    return xvfb.display;
  }
  throw new Error('no free display');
}
after(() => xvfb?.child.kill());

// Types a path into the GTK file dialog titled `title` and accepts it.
export async function answerDialog(display, title, file) {
  const env = { ...process.env, DISPLAY: display };
  let id = '';
  for (let i = 0; i < 200 && !id; i++) {
    try {
      id = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { env })
        .toString()
        .trim()
        .split('\n')[0];
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  assert.ok(id, `the ${title} dialog did not appear`);
  execFileSync('xdotool', ['windowfocus', '--sync', id], { env });
  // The open dialog's location field comes with Ctrl+L; the save dialog's
  // name field has the keyboard already and takes a whole path.
  if (title === '開く') execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+l'], { env });
  await new Promise((r) => setTimeout(r, 400));
  execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a'], { env });
  await new Promise((r) => setTimeout(r, 200));
  execFileSync('xdotool', ['type', '--delay', '5', file], { env });
  await new Promise((r) => setTimeout(r, 300));
  execFileSync('xdotool', ['key', 'Return'], { env });
}
