import { describe, expect, it } from 'vitest';
import {
  addImages,
  addedNote,
  checkForm,
  dataBytes,
  formAfterSending,
  imagesTotal,
  initialForm,
  pastedName,
  refusalField,
  switchKind,
  toAbout,
  toCapture,
  toFeedbackInfo,
  toPayload,
  toPicked,
  toSendResult,
  type FeedbackImage,
  type FeedbackInfo,
} from './feedback';

const INFO_RECORD = {
  module: '1.2',
  app: 'ゼルモ',
  version: '1.0.0（画面 zelmo）',
  kinds: ['問合せ', '要望', '不具合'],
  templates: { 問合せ: '＜どの場面ですか＞\n\n', 要望: '＜追加してほしい機能＞\n\n', 不具合: '＜事象＞\n\n' },
  labels: [],
  mail_ready: true,
  mail_reason: '',
  mail_to: 'kanri@example.jp',
  mail_cc: '',
  mail_method: 'smtp',
  mail_method_label: 'SMTP で直接送信',
  teams_ready: false,
  teams_host: '',
  send_mail: true,
  send_teams: false,
  config: '/opt/zelmo/feedback.ini',
  config_state: '読み込みました: /opt/zelmo/feedback.ini',
  save_dir: '/home/a/.local/share/ゼルモ/feedback',
  env: [
    { name: 'PC名', value: 'pc01' },
    { name: '', value: 'dropped' },
  ],
};

const info = (): FeedbackInfo => {
  const r = toFeedbackInfo(INFO_RECORD);
  if (!r.ok) throw new Error(r.message);
  return r.info;
};

const image = (name: string, bytes: number): FeedbackImage => ({ name, mime: 'image/png', data: 'data:,', bytes });

describe('the answers read into records', () => {
  it('reads the information record, and an error record as the reason', () => {
    const i = info();
    expect(i.mailReady).toBe(true);
    expect(i.sendTeams).toBe(false);
    expect(i.env).toEqual([{ name: 'PC名', value: 'pc01' }]);
    expect(toFeedbackInfo({ error: 'RuntimeError: 読めません' })).toEqual({
      ok: false,
      message: 'RuntimeError: 読めません',
    });
    // A broken answer still gives the three kinds, so the form can be drawn.
    const bare = toFeedbackInfo(null);
    expect(bare.ok && bare.info.kinds).toEqual(['問合せ', '要望', '不具合']);
  });

  it('sizes data URLs without decoding them', () => {
    const cases: [string, number][] = [
      ['data:image/png;base64,AAAA', 3],
      ['data:image/png;base64,AAA=', 2],
      ['data:image/png;base64,AA==', 1],
      ['AAAA\nAAAA', 6],
      ['', 0],
    ];
    for (const [data, bytes] of cases) expect(dataBytes(data), data).toBe(bytes);
  });

  it('reads pictures, captures and send results, with harmless values for what is missing', () => {
    const picked = toPicked({
      ok: true,
      images: [{ name: 'a.png', data: 'data:image/png;base64,AAAA' }, { name: 'x' }],
      message: '',
    });
    expect(picked.images).toEqual([{ name: 'a.png', mime: 'image/png', data: 'data:image/png;base64,AAAA', bytes: 3 }]);
    expect(toCapture({ ok: false, message: '撮る範囲が分かりませんでした' })).toEqual({
      ok: false,
      message: '撮る範囲が分かりませんでした',
    });
    expect(toCapture({ ok: true })).toEqual({ ok: false, message: '画面を取り込めませんでした' });
    const c = toCapture({
      ok: true,
      name: '画面_1.png',
      mime: 'image/png',
      data: 'data:image/png;base64,AAAA',
      width: 2,
      height: 1,
      message: 'm',
    });
    expect(c.ok && [c.image.name, c.width, c.height]).toEqual(['画面_1.png', 2, 1]);
    const sent = toSendResult({ ok: false, subject: 's', mail: { ok: false, message: '宛先が…' }, message: '宛先が…' });
    expect(sent.mail).toEqual({ ok: false, message: '宛先が…' });
    expect(sent.teams).toBeNull();
    expect(toSendResult(undefined).message).toBe('送れませんでした');
  });

  it('reads the about record, and an error record as the reason', () => {
    const a = toAbout({
      app: 'ゼルモ',
      version: '1.0',
      exe_dir: '/opt/zelmo',
      log_path: '/opt/zelmo/zelmo_app.log',
      text: '■ ゼルモ v1.0',
    });
    expect(a.ok && [a.about.exeDir, a.about.logPath, a.about.text]).toEqual([
      '/opt/zelmo',
      '/opt/zelmo/zelmo_app.log',
      '■ ゼルモ v1.0',
    ]);
    expect(toAbout({ error: 'E: x' })).toEqual({ ok: false, message: 'E: x' });
  });
});

describe('the form', () => {
  it('starts from the first kind, its template and the settings’ ticks', () => {
    const f = initialForm(info());
    expect([f.kind, f.body, f.mail, f.teams]).toEqual(['問合せ', '＜どの場面ですか＞\n\n', true, false]);
  });

  it('changes the template with the kind only while the user has written nothing of their own', () => {
    const i = info();
    const f = initialForm(i);
    expect(switchKind(f, i, '要望').body).toBe('＜追加してほしい機能＞\n\n');
    expect(switchKind({ ...f, body: '  \n' }, i, '不具合').body).toBe('＜事象＞\n\n');
    const written = { ...f, body: '＜どの場面ですか＞\n保存のとき\n' };
    const switched = switchKind(written, i, '不具合');
    expect([switched.kind, switched.body]).toEqual(['不具合', written.body]);
  });

  it('checks the fields the program checks, each beside its own field', () => {
    const f = { ...initialForm(info()), title: ' ', body: '\n ', mail: false, teams: false };
    expect(checkForm(f)).toEqual({
      targets: '送り先が選ばれていません',
      title: '標題を入れてください',
      body: '本文を入れてください',
    });
    expect(checkForm({ ...f, title: '保存できない', body: 'x', teams: true })).toEqual({});
    const refused = (message: string) => refusalField(toSendResult({ ok: false, message }));
    expect(refused('標題を入れてください')).toBe('title');
    expect(refused('送り先が選ばれていません')).toBe('targets');
    // A delivery failure is a result, not a field's fault.
    expect(refusalField(toSendResult({ ok: false, subject: 's', message: '標題を入れてください' }))).toBeNull();
  });

  it('sends the record the program reads, the contact at the end of the text', () => {
    const f = {
      ...initialForm(info()),
      feature: ' 検索 ',
      title: ' 保存できない ',
      body: '本文\n\n',
      contact: '内線 1234',
      images: [{ name: 'a.png', mime: 'image/png', data: 'data:image/png;base64,AAAA', bytes: 3 }],
    };
    expect(toPayload(f)).toEqual({
      kind: '問合せ',
      feature: '検索',
      title: '保存できない',
      body: '本文\n\n＜連絡先＞\n内線 1234\n',
      images: [{ name: 'a.png', mime: 'image/png', data: 'data:image/png;base64,AAAA' }],
      targets: { mail: true, teams: false },
    });
    expect(toPayload({ ...f, contact: ' ' }).body).toBe('本文\n\n');
  });

  it('keeps the kind, the contact and the targets for the next report', () => {
    const i = info();
    const f = {
      ...initialForm(i),
      kind: '要望',
      title: 't',
      body: 'b',
      contact: 'c',
      teams: true,
      images: [image('a', 1)],
    };
    const next = formAfterSending(f, i);
    expect([next.kind, next.title, next.body, next.contact, next.teams, next.images.length]).toEqual([
      '要望',
      '',
      '＜追加してほしい機能＞\n\n',
      'c',
      true,
      0,
    ]);
  });
});

describe('pictures', () => {
  it('leaves out a picture over 8 MB and any past twenty, and says which', () => {
    const MB = 1024 * 1024;
    const many = Array.from({ length: 19 }, (_, n) => image(`${n}.png`, MB));
    const r = addImages(many, [image('big.png', 8 * MB + 1), image('ok.png', 8 * MB), image('late.png', 1)]);
    expect(r.images.map((im) => im.name).slice(-1)).toEqual(['ok.png']);
    expect(r.tooLarge).toEqual(['big.png']);
    expect(r.tooMany).toEqual(['late.png']);
    expect(addedNote(r)).toBe(
      '大きすぎるので外しました（1 枚 8 MB まで）: big.png\n画像は 20 枚までです: late.png は入れませんでした',
    );
    expect(addedNote(addImages([], [image('a', 1)]))).toBe('');
    expect(imagesTotal(r.images).over).toBe(true);
    expect(imagesTotal([image('a', 20 * MB)]).over).toBe(false);
  });

  it('names a pasted picture by the time', () => {
    expect(pastedName(new Date(2026, 11, 17, 9, 5, 7), 'image/png')).toBe('貼り付け_20261217_090507.png');
    expect(pastedName(new Date(2026, 0, 2, 3, 4, 5), 'image/jpeg')).toBe('貼り付け_20260102_030405.jpg');
  });
});
