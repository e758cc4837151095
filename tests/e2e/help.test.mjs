// The help screen's about box and feedback form against the real program on a
// private X server: the about text names this program folder and goes to the
// desktop's clipboard; a report is refused beside its empty title, then gets a
// picture through the GTK open dialog and a capture of the screen, and goes
// out by SMTP to a real mail server on loopback and to a Teams flow (a local
// web server): the mail carries both pictures, the flow the facts, the saved
// copy the text and the pictures, and the login password appears nowhere.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { answerDialog, privateDisplay } from './desktop.mjs';
import { useProgram } from './zelmo_server.mjs';

let folder;
let browser;
useProgram((f, b) => {
  folder = f;
  browser = b;
});

const PASSWORD = 'Pw%の秘密-7731';

// One program for the file, on the private display; feedback.ini is read
// afresh whenever the form is shown and a report is sent.
let address;
async function program() {
  if (address) return address;
  folder.env = { ...folder.env, DISPLAY: await privateDisplay() };
  address = await folder.start(['--serve', folder.root]);
  return address;
}

async function freePort() {
  const s = net.createServer();
  await new Promise((r) => s.listen(0, '127.0.0.1', r));
  const { port } = s.address();
  await new Promise((r) => s.close(r));
  return port;
}

// A real SMTP server on loopback that keeps every message as a file.
let smtp;
after(() => smtp?.kill());
async function mailServer(dir) {
  const port = await freePort();
  const script = path.join(dir, 'smtpd.py');
  writeFileSync(
    script,
    [
      'import asyncio, os, sys',
      'from aiosmtpd.controller import Controller',
      'out = sys.argv[2]',
      'class Keep:',
      '    async def handle_DATA(self, server, session, envelope):',
      '        n = len(os.listdir(out))',
      "        with open(os.path.join(out, f'{n}.part'), 'wb') as f:",
      "            f.write(b'X-Envelope-To: ' + ','.join(envelope.rcpt_tos).encode() + b'\\r\\n')",
      '            f.write(envelope.original_content)',
      "        os.rename(os.path.join(out, f'{n}.part'), os.path.join(out, f'{n}.eml'))",
      "        return '250 OK'",
      "c = Controller(Keep(), hostname='127.0.0.1', port=int(sys.argv[1]))",
      'c.start()',
      "print('ready', flush=True)",
      'asyncio.get_event_loop().run_forever()',
    ].join('\n'),
  );
  const box = path.join(dir, 'mail');
  mkdirSync(box);
  smtp = spawn('/usr/bin/python3', [script, String(port), box], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    smtp.stdout.once('data', resolve);
    smtp.once('exit', (code) => reject(new Error(`the mail server ended (${code})`)));
  });
  return { port, box };
}

// The Teams flow: a web server that keeps what was posted to it.
async function teamsFlow() {
  const posts = [];
  const server = http.createServer((req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      posts.push({ url: req.url, headers: req.headers, body: Buffer.concat(chunks).toString('utf8') });
      res.writeHead(202, { 'Content-Type': 'text/plain' });
      res.end('accepted');
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  after(() => server.close());
  return { url: `http://127.0.0.1:${server.address().port}/workflows/zelmo`, posts };
}

// Every file under `dir`, read whole.
function everyFile(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const p = path.join(dir, name);
    if (statSync(p).isDirectory()) out.push(...everyFile(p));
    else out.push({ path: p, bytes: readFileSync(p) });
  }
  return out;
}

// The message parsed by Python's own mail library: subject, recipients and attachments.
function parseMail(file) {
  const code = [
    'import email, email.policy, json, sys',
    "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=email.policy.default)",
    'atts = [(p.get_filename(), p.get_content_type(), len(p.get_payload(decode=True))) for p in m.iter_attachments()]',
    "body = m.get_body(('plain',)).get_content()",
    "print(json.dumps({'subject': str(m['subject']), 'to': str(m['to']), 'from': str(m['from']), 'envelope': str(m['x-envelope-to']), 'atts': atts, 'body': body}))",
  ].join('\n');
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', code, file]).toString());
}

test('the about box tells where the program runs from and copies its text', async () => {
  const url = await program();
  const page = await browser.newPage({ viewport: { width: 1200, height: 760 } });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  await page.keyboard.press('F1');
  await page.click('.help-tab[data-page="about"]');
  const text = page.locator('#help-about .about-text');
  await text.waitFor();
  const shown = await text.textContent();
  assert.match(shown, /^■ ゼルモ v/);
  assert.ok(shown.includes(path.join(folder.app, 'zelmo_app')), shown);
  assert.ok(shown.includes('exe＋_internal'), shown);

  await page.click('#help-about button:has-text("すべてコピー")');
  await page.locator('#help-about .about-note', { hasText: 'コピーしました' }).waitFor();
  const clip = execFileSync('xclip', ['-o', '-selection', 'clipboard'], { env: folder.env }).toString();
  assert.equal(clip, shown);
  assert.deepEqual(errors, []);
  await page.close();
});

test('a report with a picture and a capture goes by mail and to Teams, and keeps its copy', async () => {
  const work = path.join(folder.root, 'feedback-work');
  mkdirSync(work);
  const { port, box } = await mailServer(work);
  const teams = await teamsFlow();
  const copies = path.join(work, '控え');
  writeFileSync(
    path.join(folder.app, 'feedback.ini'),
    [
      '[settings]',
      'mail_method = smtp',
      'mail_to = kanri@example.jp',
      'mail_from = zelmo@example.jp',
      'smtp_server = 127.0.0.1',
      `smtp_port = ${port}`,
      // The server offers no login; the password must still never surface.
      `smtp_password = ${PASSWORD}`,
      `teams_url = ${teams.url}`,
      'teams_format = adaptive',
      `save_dir = ${copies}`,
      '',
    ].join('\n'),
  );
  // A picture on disk for the open dialog, drawn by the browser (an ASCII
  // name: the dialog is answered by typing, which knows no Japanese input).
  const shotPage = await browser.newPage({ viewport: { width: 120, height: 80 } });
  await shotPage.setContent('<body style="margin:0;background:#c42b1c"></body>');
  const picture = path.join(work, 'save-error.png');
  writeFileSync(picture, await shotPage.screenshot({ type: 'png' }));
  await shotPage.close();

  const url = await program();
  const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
  const answers = [];
  page.on('response', async (r) => {
    if (r.request().method() === 'POST') answers.push(await r.text().catch(() => ''));
  });
  await page.goto(url);
  await page.keyboard.press('F1');
  await page.click('.help-tab[data-page="feedback"]');
  const form = page.locator('#help-feedback');
  await form.locator('#fb-title').waitFor();
  assert.ok(await form.locator('.fb-target input').first().isChecked(), 'mail is ticked when it is set up');

  // Without a title the form says so beside the field and sends nothing.
  await form.locator('.fb-send').click();
  await form.locator('#fb-title-error', { hasText: '標題を入れてください' }).waitFor();
  assert.equal(existsSync(copies), false);

  await form.locator('.fb-kind', { hasText: '不具合' }).click();
  assert.match(await form.locator('#fb-body').inputValue(), /^＜事象＞/);
  await form.locator('#fb-title').fill('共有フォルダに保存できない');
  await form.locator('#fb-body').fill('保存すると「アクセスが拒否されました」と出ます。\n毎回です。');
  await form.locator('input[placeholder^="例: 検索"]').fill('保存');

  await form.locator('button:has-text("ファイルから")').click();
  await answerDialog(folder.env.DISPLAY, '開く', picture);
  await form.locator('.fb-image', { hasText: 'save-error.png' }).waitFor();
  await form.locator('button:has-text("画面全体を取り込む")').click();
  await form.locator('.fb-note', { hasText: '画面を取り込みました（1280×800）' }).waitFor({ timeout: 15000 });
  assert.equal(await form.locator('.fb-image').count(), 2);

  await form.locator('.fb-target input').nth(1).check();
  await form.locator('.fb-send').click();
  const result = form.locator('.fb-result.ok');
  await result.waitFor({ timeout: 60000 });
  const summary = await result.locator('.fb-result-text').textContent();
  assert.ok(summary.includes('メールを送信しました（kanri@example.jp）'), summary);
  assert.ok(summary.includes('Teams へ投稿しました（adaptive）'), summary);
  assert.ok(summary.includes(`控え: ${copies}`), summary);

  // The mail as it arrived.
  const mails = readdirSync(box).filter((n) => n.endsWith('.eml'));
  assert.equal(mails.length, 1);
  const mail = parseMail(path.join(box, mails[0]));
  assert.match(mail.subject, /^\[不具合\] ゼルモ .*共有フォルダに保存できない$/);
  assert.equal(mail.envelope, 'kanri@example.jp');
  assert.equal(mail.from, 'zelmo@example.jp');
  assert.deepEqual(
    mail.atts.map(([name, type]) => [name.replace(/^画面_\d{8}_\d{6}/, '画面'), type]),
    [
      ['save-error.png', 'image/png'],
      ['画面.png', 'image/png'],
    ],
  );
  assert.ok(mail.body.includes('【対象機能　　】保存'), mail.body);
  assert.ok(mail.body.includes('毎回です。'), mail.body);

  // The Teams flow got an Adaptive Card with the facts and the pictures' note.
  assert.equal(teams.posts.length, 1);
  const card = JSON.parse(teams.posts[0].body);
  assert.equal(card.type, 'message');
  const content = card.attachments[0].content;
  assert.equal(content.body[0].text, mail.subject);
  assert.ok(content.body[1].facts.some((f) => f.title === '種別' && f.value === '不具合'));
  assert.ok(content.body[2].text.includes('（画像 2 枚はメールに添付しています）'));

  // The saved copy: the text and both pictures.
  const [copy] = readdirSync(copies);
  assert.match(copy, /^\d{8}_\d{6}_不具合$/);
  const kept = readdirSync(path.join(copies, copy)).sort();
  assert.equal(kept.length, 3, kept.join(', '));
  assert.ok(kept.includes('本文.txt') && kept.includes('01_save-error.png'), kept.join(', '));

  // The password is nowhere but in the settings file.
  const secret = Buffer.from(PASSWORD);
  for (const f of [...everyFile(copies), ...everyFile(box), { path: 'log', bytes: Buffer.from(folder.log()) }])
    assert.equal(f.bytes.indexOf(secret), -1, `the password is in ${f.path}`);
  for (const a of answers) assert.ok(!a.includes(PASSWORD) && !a.includes('Pw%'), 'an answer holds the password');
  assert.ok(!teams.posts[0].body.includes('Pw%'));

  // After a report went out the form is ready for the next one.
  assert.equal(await form.locator('#fb-title').inputValue(), '');
  assert.equal(await form.locator('.fb-image').count(), 0);
  await page.close();
});
