// What the screenshot scripts share: the output folder, a headless Chromium
// with a fresh profile per scene (so nothing the page stores carries over),
// taking a picture, noting requests that leave loopback, and cleaning up.
// Pictures for a person to look at; nothing here asserts.

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function screenshots(outDir = '/tmp/page-shots') {
  mkdirSync(outDir, { recursive: true });
  const profiles = [];
  const external = [];
  return {
    outDir,
    external,
    // `settle` lets fades (or icons arriving) finish before the picture.
    shot: async (page, name, settle = 250) => {
      await page.waitForTimeout(settle);
      await page.screenshot({ path: join(outDir, `${name}.png`) });
      console.log(`  ${name}.png`);
    },
    freshPage: async ({ width = 1280, height = 780, scale = 1 } = {}) => {
      const profile = mkdtempSync(join(tmpdir(), 'zelmo-shots-'));
      profiles.push(profile);
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: '/usr/bin/chromium',
        args: ARGS,
        viewport: { width, height },
        deviceScaleFactor: scale,
        locale: 'ja-JP',
      });
      const page = context.pages()[0] ?? (await context.newPage());
      page.on('console', (m) => m.type() === 'error' && console.log(`  [console] ${m.text()}`));
      page.on('pageerror', (e) => console.log(`  [pageerror] ${e.message}`));
      page.on('request', (r) => {
        if (!/^(http:\/\/127\.0\.0\.1[:/]|file:|data:)/.test(r.url())) external.push(r.url());
      });
      return { context, page };
    },
    cleanUp: () => {
      if (external.length) console.log('  requests outside loopback:', external);
      for (const p of profiles) rmSync(p, { recursive: true, force: true });
    },
  };
}
