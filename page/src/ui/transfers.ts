// Copy, cut, paste and drops, one after another. Each paste or drop runs
// the clash check, may ask with a dialog and then reloads the folders it
// touched; running two at once would let the second replace the first one's
// dialog and leave it unanswered for good, so they queue, and a job waits
// while any other dialog is open.

import type { Api, ClipAnswer } from '../bridge/api';
import { errorText } from '../bridge/client';
import { folderName } from '../lib/paths';
import {
  cancelledMessage,
  pasteMessage,
  withOverwriteNote,
  runPaste,
  type InternalClipboard,
  type PasteMode,
  type SameName,
  type Tracked,
} from '../state/fileops';
import { dropMessage, pasteSource, type DropPlan } from '../state/transfer';
import { pasteEntry, type UndoEntry } from '../state/undo';

export interface TransferDeps {
  api: Api;
  internal: () => InternalClipboard | null;
  setInternal: (c: InternalClipboard | null) => void;
  /** verb names what is being done: 貼り付け, コピー or 移動; paths and dest let it show both sides. */
  ask: (clashes: string[], verb: string, paths: string[], dest: string) => Promise<SameName | null>;
  /** Runs the long call with its progress shown under `title` once it takes a while. */
  tracked: (title: string) => Tracked;
  /** Resolves once no dialog is open. */
  dialogFree: () => Promise<void>;
  dialogOpen: () => boolean;
  reload: (folders: string[]) => Promise<unknown>;
  reveal: (folder: string, names: string[]) => void;
  say: (text: string, tone?: 'info' | 'ok' | 'error') => void;
  failed: (title: string, message: string) => void;
  log: (msg: string) => void;
  /** Keeps what Ctrl+Z can take back (nothing when the paste left nothing to take back). */
  recordUndo?: (e: UndoEntry | null) => void;
}

export function createTransfers(get: () => TransferDeps) {
  let queue: Promise<void> = Promise.resolve();
  // A paste reads the clipboard only after our last write to it has
  // finished; otherwise Ctrl+C then a quick Ctrl+V would paste what was
  // on the clipboard before.
  let lastWrite: Promise<unknown> = Promise.resolve();

  const enqueue = (job: () => Promise<void>) => {
    const run = async () => {
      await get().dialogFree();
      try {
        await job();
      } catch (e) {
        get().failed('ファイルを処理できませんでした', errorText(e));
      }
    };
    queue = queue.then(run, run);
    return queue;
  };

  /** Runs one transfer and tells the user how it went; answers whether anything was done. */
  const transfer = async (clip: InternalClipboard, dest: string, kind: 'paste' | 'drop'): Promise<boolean> => {
    const d = get();
    const verb = kind === 'paste' ? '貼り付け' : clip.mode === 'move' ? '移動' : 'コピー';
    const out = await runPaste(
      d.api,
      clip,
      dest,
      (clashes) => d.ask(clashes, verb, clip.paths, dest),
      d.tracked(verb === '貼り付け' ? (clip.mode === 'move' ? '移動' : 'コピー') : verb),
    );
    if (out.kind === 'cancelled') return false;
    await d.reload([dest, ...out.sources]);
    d.recordUndo?.(pasteEntry(clip.mode, clip.paths, out.result, dest));
    const r = out.result;
    const m = withOverwriteNote(
      r.cancelled && r.errors.length === 0
        ? { text: cancelledMessage(verb, r.done), tone: 'ok' as const }
        : kind === 'paste'
          ? pasteMessage(r)
          : dropMessage(clip.mode, r),
      out.same,
      r,
    );
    if (m.tone === 'error') {
      d.failed(
        kind === 'paste'
          ? '貼り付けできなかった項目があります'
          : `${clip.mode === 'move' ? '移動' : 'コピー'}できなかった項目があります`,
        m.text,
      );
    } else d.say(m.text, 'ok');
    d.reveal(
      dest,
      clip.paths.map((p) => folderName(p)),
    );
    // A stopped cut keeps what it did not move on the clipboard.
    return !r.cancelled;
  };

  return {
    /** Ctrl+C / Ctrl+X: the page keeps its own copy in case the system clipboard cannot be used. */
    toClipboard(paths: string[], mode: PasteMode): Promise<string> {
      const d = get();
      d.setInternal({ mode, paths });
      const write = lastWrite.then(
        () => d.api.clipSet(paths, mode),
        () => d.api.clipSet(paths, mode),
      );
      lastWrite = write.catch(() => {});
      return write.then(
        (a) => {
          if (a !== '') d.log(`clip_set: ${a}`);
          return a;
        },
        (e) => {
          d.log(`clip_set: ${errorText(e)}`);
          return errorText(e);
        },
      );
    },

    paste(dest: string) {
      return enqueue(async () => {
        const d = get();
        await lastWrite;
        let answer: ClipAnswer | null;
        try {
          answer = await d.api.clipGet();
          if (answer.err !== undefined) d.log(`clip_get: ${answer.err}`);
        } catch (e) {
          d.log(`clip_get: ${errorText(e)}`);
          answer = null;
        }
        const src = pasteSource(answer, d.internal());
        // What the system clipboard holds is what our own copy stands for from now on,
        // so rows cut earlier no longer look cut once something else was copied.
        if (src.kind === 'clip' && src.from === 'system') d.setInternal(src.clip);
        if (src.kind === 'nothing') {
          if (answer && answer.err === undefined) d.setInternal(null);
          d.say('クリップボードに貼り付けられるファイルがありません');
          return;
        }
        const done = await transfer(src.clip, dest, 'paste');
        if (done && src.clip.mode === 'move') {
          // A cut is used up once pasted, as in Explorer.
          d.setInternal(null);
          await d.api.clipClear().catch((e) => d.log(`clip_clear: ${errorText(e)}`));
        }
      });
    },

    drop(plan: DropPlan) {
      if (plan.paths.length === 0) return queue;
      if (get().dialogOpen()) get().say('ダイアログを閉じると、ドロップされた項目を処理します');
      return enqueue(async () => {
        await transfer({ mode: plan.mode, paths: plan.paths }, plan.dest, 'drop');
      });
    },
  };
}

export type Transfers = ReturnType<typeof createTransfers>;
