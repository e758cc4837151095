// The program's FAQ methods. Every reply is read loosely (model.ts); failures
// come back as rejected promises with the program's text as the message.

import { toList, toOutcome, type FaqList, type Outcome } from './model';

interface Bridge {
  call(method: string, ...args: unknown[]): Promise<unknown>;
}

const NO_PROGRAM = 'プログラムにつながっていません。';

const call = (method: string, ...args: unknown[]): Promise<unknown> => {
  const bridge = (window as unknown as { zelmo?: Bridge }).zelmo;
  if (!bridge || typeof bridge.call !== 'function') return Promise.reject(new Error(NO_PROGRAM));
  try {
    return Promise.resolve(bridge.call(method, ...args));
  } catch (e) {
    return Promise.reject(e);
  }
};

export interface SaveRequest {
  id: number | null;
  question: string;
  answer: string;
  category: string;
}

export const faqApi = {
  list: (q: string, category: string): Promise<FaqList> => call('faq_list', q, category).then(toList),
  save: (entry: SaveRequest): Promise<Outcome> => call('faq_save', entry).then(toOutcome),
  remove: (ids: number[]): Promise<Outcome> => call('faq_delete', ids).then(toOutcome),
  move: (id: number, delta: -1 | 1): Promise<Outcome> => call('faq_move', id, delta).then(toOutcome),
  text: (q: string, category: string): Promise<Outcome> => call('faq_text', q, category).then(toOutcome),
  image: (path: string): Promise<Outcome> => call('faq_image', path).then(toOutcome),
  open: (url: string): Promise<Outcome> => call('faq_open', url).then(toOutcome),
  importFile: (overwrite: boolean): Promise<Outcome> => call('faq_import', null, overwrite).then(toOutcome),
  exportFile: (q: string, category: string): Promise<Outcome> => call('faq_export', q, category, null).then(toOutcome),
  /** The program's own clipboard: the page's copy command may not reach the desktop's. */
  copy: (text: string): Promise<Outcome> => call('copy_text', text).then(toOutcome),
};

export type FaqApi = typeof faqApi;

/** The text of a failure, for the message line. */
export function errorText(e: unknown): string {
  if (e instanceof Error && e.message) return e.message;
  if (typeof e === 'string' && e) return e;
  return '処理に失敗しました。';
}
