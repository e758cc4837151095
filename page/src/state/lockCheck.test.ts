import { describe, expect, it } from 'vitest';
import { toLockPoll, type LockPoll, type LockState } from '../bridge/api';
import { filesToCheck, LockChecks, lockSummary, needingRelease, type LockApi, type LockView } from './lockCheck';

/**
 * The program's job table as the page sees it: each job checks one more
 * file every time the page waits, and a poll hands out what was checked
 * from `since` on, forgetting the job once it has reported it done.
 */
function fakeProgram(stateOf: (path: string) => LockState) {
  const jobs = new Map<string, { paths: string[]; results: [string, LockState][] }>();
  const calls: string[] = [];
  const api: LockApi = {
    lockStart: async (id, paths, exclusive = true) => {
      calls.push(`start ${id} ${paths.length}${exclusive ? ' exclusive' : ''}`);
      if (exclusive) jobs.clear();
      jobs.set(id, { paths: [...paths], results: [] });
      return '';
    },
    lockPoll: async (id, since = 0): Promise<LockPoll> => {
      calls.push(`poll ${id} ${since}`);
      const j = jobs.get(id);
      if (!j) return toLockPoll({ done: true, results: [], gone: true }, since);
      const done = j.results.length === j.paths.length;
      if (done) jobs.delete(id);
      const results = j.results.slice(since);
      return toLockPoll({ done, results, next: since + results.length, error: '' }, since);
    },
    lockCancel: async (id) => {
      calls.push(`cancel ${id}`);
      if (id === undefined) jobs.clear();
      else jobs.delete(id as string);
      return true;
    },
  };
  // One waiting period: every job checks its next file.
  const tick = async () => {
    for (const j of jobs.values()) {
      const p = j.paths[j.results.length];
      if (p !== undefined) j.results.push([p, stateOf(p)]);
    }
  };
  return { api, calls, tick, jobs };
}

const STATES: Record<string, LockState> = {
  '/f/a.docx': 'ENABLED',
  '/f/b.xlsx': 'NOTFOUND',
  '/f/c.pdf': 'ENABLED',
  '/f/d.txt': 'ERROR',
};

function setUp(onWait?: () => void) {
  const program = fakeProgram((p) => STATES[p] ?? 'NOTFOUND');
  const seen: LockView[] = [];
  let n = 0;
  const checks = new LockChecks(
    program.api,
    (v) => seen.push(v),
    async () => {
      onWait?.();
      await program.tick();
    },
    () => `job${++n}`,
  );
  return { program, checks, seen };
}

describe('LockChecks', () => {
  it('polls with the position it was told next, until the job is done, and marks every file', async () => {
    const { program, checks } = setUp();
    await checks.check(Object.keys(STATES), true);
    // The first poll comes before anything was checked; the last one, saying done, carries the rest.
    expect(program.calls).toEqual([
      'start job1 4 exclusive',
      'poll job1 0',
      'poll job1 0',
      'poll job1 1',
      'poll job1 2',
      'poll job1 3',
    ]);
    expect(Object.fromEntries(checks.current.marks)).toEqual(STATES);
    expect(checks.current.running).toBe(0);
    expect(needingRelease(checks.current.marks)).toBe(2);
    expect(lockSummary(checks.current)).toBe('解除が必要: 2 件');
  });

  it('reports the count while the job runs', async () => {
    const { checks, seen } = setUp();
    await checks.check(['/f/a.docx', '/f/b.xlsx'], true);
    expect(seen.map(lockSummary)).toContain('解除が必要: 1 件（確認中…）');
  });

  it('stops following and forgets the marks when another folder is shown', async () => {
    let reset: (() => void) | null = null;
    const { program, checks } = setUp(() => reset?.());
    reset = () => {
      reset = null;
      checks.reset();
    };
    await checks.check(Object.keys(STATES), true);
    expect(program.calls).toEqual(['start job1 4 exclusive', 'poll job1 0', 'cancel job1']);
    // The poll that was under way when the folder changed does not bring old marks back.
    expect(checks.current).toMatchObject({ running: 0, started: false });
    expect(checks.current.marks.size).toBe(0);
    expect(lockSummary(checks.current)).toBe('');
  });

  it('re-checks files beside a running job without cancelling it, and keeps the newer state', async () => {
    const { program, checks } = setUp();
    const folder = checks.check(['/f/a.docx', '/f/b.xlsx', '/f/c.pdf'], true);
    STATES['/f/a.docx'] = 'NOTFOUND';
    try {
      await Promise.all([folder, checks.check(['/f/a.docx'], false)]);
    } finally {
      STATES['/f/a.docx'] = 'ENABLED';
    }
    expect(program.calls).toContain('start job2 1');
    expect(program.calls.filter((c) => c.startsWith('cancel'))).toEqual([]);
    expect(checks.current.marks.get('/f/a.docx')).toBe('NOTFOUND');
    expect(checks.current.marks.get('/f/c.pdf')).toBe('ENABLED');
  });

  it('ends when the program no longer holds the job (another window started an exclusive one)', async () => {
    const { program, checks } = setUp(() => program.jobs.clear());
    await checks.check(['/f/a.docx', '/f/b.xlsx'], true);
    expect(program.calls).toEqual(['start job1 2 exclusive', 'poll job1 0', 'poll job1 0']);
    expect(checks.current.running).toBe(0);
  });

  it('keeps the failure of a job that could not go on, and of a bridge that failed', async () => {
    const { program, checks } = setUp();
    program.api.lockPoll = async (_id, since = 0) =>
      toLockPoll(
        {
          done: true,
          results: [['/f/a.docx', 'ENABLED']],
          next: 1,
          error: 'TimeoutError: 60 秒たっても終わりませんでした',
        },
        since,
      );
    await checks.check(['/f/a.docx', '/f/b.xlsx'], true);
    expect(lockSummary(checks.current)).toBe('解除が必要: 1 件（確かめられないファイルがあります）');
    expect(checks.current.error).toContain('60 秒たっても終わりませんでした');

    program.api.lockStart = async () => {
      throw new Error('接続できません');
    };
    await checks.check(['/f/a.docx'], true);
    expect(checks.current).toMatchObject({ running: 0, error: '接続できません' });
  });
});

describe('toLockPoll', () => {
  it.each([
    // A state the page does not know counts as a failed check, and still moves `next` on.
    [
      {
        done: false,
        results: [
          ['/a', 'ENABLED'],
          ['/b', 'WEIRD'],
          [3, 'ENABLED'],
        ],
        next: 7,
        error: '',
      },
      5,
      {
        done: false,
        results: [
          ['/a', 'ENABLED'],
          ['/b', 'ERROR'],
        ],
        next: 7,
        error: '',
        gone: false,
      },
    ],
    [{ done: true, results: [], gone: true }, 0, { done: true, results: [], next: 0, error: '', gone: true }],
    // No answer to go on: the polling ends instead of asking forever.
    [null, 3, { done: true, results: [], next: 3, error: '', gone: false }],
    [
      { done: false, results: [['/a', 'DISABLED']], next: 'x' },
      2,
      { done: false, results: [['/a', 'DISABLED']], next: 3, error: '', gone: false },
    ],
  ])('reads %j polled from %i', (raw, since, want) => expect(toLockPoll(raw, since)).toEqual(want));
});

describe('filesToCheck', () => {
  const items = [
    { name: '資料', dir: true },
    { name: 'a.docx', dir: false },
    { name: 'b.xlsx', dir: false },
    { name: 'c.pdf', dir: false },
  ];
  it.each([
    [1000, ['/f/a.docx', '/f/b.xlsx', '/f/c.pdf']],
    [2, ['/f/a.docx', '/f/b.xlsx']],
    [0, []],
  ])('takes files only, at most %i', (max, want) => expect(filesToCheck(items, max, (n) => `/f/${n}`)).toEqual(want));
});
