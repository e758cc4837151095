// The help screen ("？" or F1): lies over the sidebar and the list with its
// tabs. The FAQ tab is a page of its own that the program hands over; it is
// fetched the first time the tab is shown and then kept, so what the user
// typed there survives closing and opening the screen. Without the FAQ (an
// old or broken installation) the tab says so and the rest keeps working.
// The 問い合わせ and バージョン情報 tabs stay mounted for the same reason.

import { useEffect, useRef, useState } from 'preact/hooks';
import { errorText } from '../bridge/client';
import { HelpAbout } from './HelpAbout';
import { HelpFeedback } from './HelpFeedback';
import { placeFragment } from './helpFragment';
import { IconClose } from './icons';
import { useWindow } from './windowContext';

type FaqLoad = { kind: 'idle' } | { kind: 'loading' } | { kind: 'shown' } | { kind: 'failed'; message: string };

const TABS = [
  { page: 'faq', label: 'よくある質問（FAQ）' },
  { page: 'feedback', label: '問い合わせ' },
  { page: 'about', label: 'バージョン情報' },
] as const;

export function HelpScreen(props: { shown: boolean; onClose: () => void }) {
  const { api } = useWindow();
  const [page, setPage] = useState<string>('faq');
  const [faq, setFaq] = useState<FaqLoad>({ kind: 'idle' });
  const faqRef = useRef<HTMLDivElement>(null);
  const screenRef = useRef<HTMLDivElement>(null);
  // Out of the way while the window is pictured for a report.
  const [peeking, setPeeking] = useState(false);

  useEffect(() => {
    if (!props.shown || page !== 'faq' || faq.kind !== 'idle') return;
    setFaq({ kind: 'loading' });
    void (async () => {
      try {
        const r = await api.faqUi();
        if (!r.ok) {
          setFaq({ kind: 'failed', message: r.message });
          return;
        }
        if (faqRef.current) placeFragment(faqRef.current, r.html);
        setFaq({ kind: 'shown' });
      } catch (e) {
        setFaq({ kind: 'failed', message: errorText(e) });
      }
    })();
  }, [props.shown, page, faq.kind]);

  // Each time the screen opens, the keyboard goes to the tab's first field.
  useEffect(() => {
    if (!props.shown) return;
    const t = window.setTimeout(() => {
      const root = screenRef.current;
      const first =
        root?.querySelector<HTMLElement>(`#help-${page} [data-autofocus]`) ??
        root?.querySelector<HTMLElement>(`#help-${page} input, #help-${page} button`);
      (first ?? screenRef.current?.querySelector<HTMLElement>('.help-tab[aria-selected="true"]'))?.focus();
    }, 50);
    return () => window.clearTimeout(t);
  }, [props.shown, page, faq.kind]);

  return (
    <div class="help-screen" ref={screenRef} hidden={!props.shown || peeking} role="region" aria-label="ヘルプ">
      <div class="help-head">
        <span class="help-title">ヘルプ</span>
        <div class="help-tabs" role="tablist">
          {TABS.map((t) => (
            <button
              key={t.page}
              class="help-tab"
              role="tab"
              data-page={t.page}
              aria-selected={page === t.page}
              onClick={() => setPage(t.page)}
            >
              {t.label}
            </button>
          ))}
        </div>
        <button class="search-close" title="閉じる (Esc)" aria-label="ヘルプを閉じる" onClick={props.onClose}>
          <IconClose />
        </button>
      </div>
      <div class="help-body">
        {page === 'faq' && faq.kind === 'loading' && <div class="help-note">FAQ を読み込んでいます…</div>}
        {page === 'faq' && faq.kind === 'failed' && (
          <div class="help-note" role="alert">
            この環境では FAQ を表示できません。（{faq.message}）
          </div>
        )}
        <div class="help-page" id="help-faq" role="tabpanel" ref={faqRef} hidden={page !== 'faq'} />
        <div class="help-page help-scroll" id="help-feedback" role="tabpanel" hidden={page !== 'feedback'}>
          <HelpFeedback shown={props.shown && page === 'feedback'} peek={setPeeking} />
        </div>
        <div class="help-page help-scroll" id="help-about" role="tabpanel" hidden={page !== 'about'}>
          <HelpAbout shown={props.shown && page === 'about'} />
        </div>
      </div>
    </div>
  );
}
