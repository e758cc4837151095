// The browser side of bench_bridge_roundtrip: opens each given page address
// in headless Chromium and times sequential bridge calls made by the page
// itself with fetch(), as the real page makes them.
// usage: node chromium_roundtrip.mjs --calls N BRIDGE_URL PEER_URL
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

const WARM_UP_CALLS = 200;

function parseArgs(argv) {
  let calls = 10000;
  const urls = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--calls') calls = Number(argv[++i]);
    else urls.push(argv[i]);
  }
  if (!(calls > 0) || urls.length !== 2) {
    console.error('usage: node chromium_roundtrip.mjs --calls N BRIDGE_URL PEER_URL');
    process.exit(2);
  }
  return { calls, bridgeUrl: urls[0], peerUrl: urls[1] };
}

// Runs inside the page: the token comes from the page's own address.
async function callLoop({ calls, warmUp }) {
  const token = new URLSearchParams(location.search).get('token');
  const one = async () => {
    const res = await fetch('/api/echo', {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify(['ping']),
    });
    const value = await res.json();
    if (!res.ok || value !== 'ping') throw new Error(`echo failed: ${res.status}`);
  };
  for (let i = 0; i < warmUp; ++i) await one();
  const latencies = new Float64Array(calls);
  const start = performance.now();
  for (let i = 0; i < calls; ++i) {
    const t0 = performance.now();
    await one();
    latencies[i] = performance.now() - t0;
  }
  return { totalMs: performance.now() - start, latencies: Array.from(latencies) };
}

function summarize({ totalMs, latencies }) {
  const sorted = latencies.slice().sort((a, b) => a - b);
  const at = (q) => sorted[Math.floor(q * (sorted.length - 1))] * 1000;
  return { callsPerSecond: sorted.length / (totalMs / 1000), p50: at(0.5), p99: at(0.99) };
}

function row(server, s) {
  const pad = (text, n) => String(text).padEnd(n);
  const num = (v, n, digits) => v.toFixed(digits).padStart(n);
  console.log(`${pad('Chromium', 9)} ${pad(server, 7)} ${num(s.callsPerSecond, 12, 0)} ` +
              `${num(s.p50, 10, 1)} ${num(s.p99, 10, 1)}`);
}

const { calls, bridgeUrl, peerUrl } = parseArgs(process.argv.slice(2));
const userDataDir = mkdtempSync(join(tmpdir(), 'zelmo-bench-chromium-'));
let context;
try {
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  const results = {};
  for (const [server, url] of [['bridge', bridgeUrl], ['peer', peerUrl]]) {
    const page = await context.newPage();
    await page.goto(url);
    results[server] = summarize(await page.evaluate(callLoop, { calls, warmUp: WARM_UP_CALLS }));
    row(server, results[server]);
    await page.close();
  }
  console.log(`Chromium  bridge/peer calls/s ratio: ` +
              (results.bridge.callsPerSecond / results.peer.callsPerSecond).toFixed(2));
  console.log('(Chromium times are coarsened by the browser to about 0.1 ms)');
} catch (e) {
  console.error(`chromium run failed: ${e.message}`);
  process.exitCode = 1;
} finally {
  if (context) await context.close();
  rmSync(userDataDir, { recursive: true, force: true });
}
