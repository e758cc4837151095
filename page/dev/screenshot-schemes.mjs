#!/usr/bin/env node
// Screenshots of the list in each of the six colour schemes (a dark custom
// background among them) and of the 表示と配色 panel, against the stub
// server, for a person to look at. Not a test: it asserts nothing.
//
//   npm run build && node dev/screenshot-schemes.mjs [outDir]   (default /tmp/page-shots)

import { screenshots } from './shots.mjs';
import { startStub } from './stub-server.mjs';

const { shot, freshPage, cleanUp } = screenshots(process.argv[2]);
const stub = await startStub({ port: 0 });

const SCHEMES = [
  ['white', '', 'auto'],
  ['kinari', '', 'auto'],
  ['gray', '', 'auto'],
  ['blue', '', 'auto'],
  ['green', '', 'auto'],
  ['custom', '#2b2d31', '#1e1f22'],
];

try {
  for (const [theme, bg, bar] of SCHEMES) {
    const { context, page } = await freshPage();
    await page.goto(stub.url);
    await page.waitForSelector('.row');
    await page.evaluate(([t, b, r]) => window.zelmo.call('set_theme', t, b, r, false), [theme, bg, bar]);
    await page.reload();
    await page.waitForSelector('.row');
    await page.click('.row >> nth=1');
    await shot(page, `s-${theme}`);
    if (theme === 'custom' || theme === 'kinari') {
      await page.click('button[aria-label="その他"], button[title="その他"]').catch(() => {});
      await page.getByText('表示と配色…').click();
      await page.waitForSelector('.scheme-section');
      await shot(page, `s-${theme}-panel`);
    }
    await context.close();
  }
} finally {
  cleanUp();
  await stub.close();
}
