// The Trash in the list area: what was deleted, from where and when, with
// 元に戻す (back to the original place, asking as a paste does when the name
// is taken there) and ごみ箱を空にする (after a question). Reads the Trash
// again after each action and whenever it is shown.

import { useEffect, useRef, useState } from 'preact/hooks';
import type { TrashItem } from '../bridge/api';
import { errorText } from '../bridge/client';
import { shownName } from '../lib/osName';
import { parentPath, samePath } from '../lib/paths';
import type { SameName } from '../state/fileops';
import { formatDate, formatSize } from '../state/listing';
import { IconFile, IconFolder, IconRefresh, IconTrash } from './icons';
import type { Loading } from './useLoading';
import { useWindow } from './windowContext';

type Load = { kind: 'loading' } | { kind: 'ok'; items: TrashItem[] } | { kind: 'error'; message: string };

export function TrashView(props: {
  loading: Pick<Loading, 'reloadFolder'>;
  askSameNames: (clashes: string[], verb: string) => Promise<SameName | null>;
}) {
  const { api, dispatch, say, failed } = useWindow();
  const [load, setLoad] = useState<Load>({ kind: 'loading' });
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const anchor = useRef<string | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  const read = async () => {
    try {
      const r = await api.trashList();
      if (r.error) setLoad({ kind: 'error', message: r.error });
      else {
        setLoad({ kind: 'ok', items: r.items });
        setSelected((s) => new Set([...s].filter((id) => r.items.some((i) => i.id === id))));
      }
    } catch (e) {
      setLoad({ kind: 'error', message: errorText(e) });
    }
  };
  useEffect(() => {
    void read();
    listRef.current?.focus();
  }, []);

  const items = load.kind === 'ok' ? load.items : [];
  const chosen = items.filter((i) => selected.has(i.id));

  const pick = (item: TrashItem, e: MouseEvent) => {
    if (e.shiftKey && anchor.current) {
      const a = items.findIndex((i) => i.id === anchor.current);
      const b = items.findIndex((i) => i.id === item.id);
      const [lo, hi] = a < b ? [a, b] : [b, a];
      setSelected(new Set(items.slice(lo, hi + 1).map((i) => i.id)));
      return;
    }
    anchor.current = item.id;
    if (e.ctrlKey || e.metaKey) {
      const next = new Set(selected);
      if (!next.delete(item.id)) next.add(item.id);
      setSelected(next);
    } else setSelected(new Set([item.id]));
  };

  const onKey = (e: KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && e.code === 'KeyA') {
      setSelected(new Set(items.map((i) => i.id)));
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      const at = items.findIndex((i) => i.id === anchor.current);
      const next = items[Math.max(0, Math.min(items.length - 1, at + (e.key === 'ArrowDown' ? 1 : -1)))];
      if (!next) return;
      anchor.current = next.id;
      setSelected(new Set([next.id]));
    } else return;
    e.preventDefault();
    e.stopPropagation();
  };

  const reloadPlaces = (paths: string[]) => {
    const folders: string[] = [];
    for (const p of paths) {
      const up = parentPath(p);
      if (up && !folders.some((f) => samePath(f, up))) folders.push(up);
    }
    return Promise.all(folders.map(props.loading.reloadFolder));
  };

  const restore = async () => {
    if (chosen.length === 0) return;
    const ids = chosen.map((i) => i.id);
    try {
      let r = await api.trashRestore(ids, '');
      if (r.clashes.length > 0) {
        const same = await props.askSameNames(r.clashes, '復元');
        if (!same) return;
        r = await api.trashRestore(ids, same);
      }
      await read();
      await reloadPlaces(r.placed);
      if (r.errors.length > 0) {
        failed(
          r.done > 0 ? '元に戻せなかった項目があります' : '元に戻せませんでした',
          (r.done > 0 ? `${r.done} 個の項目を元に戻しました。次の項目は元に戻せませんでした：\n` : '') +
            r.errors.join('\n'),
        );
      } else
        say(
          r.done === 1
            ? `「${shownName(chosen[0].name).text}」を元の場所に戻しました`
            : `${r.done} 個の項目を元の場所に戻しました`,
          'ok',
        );
    } catch (e) {
      failed('元に戻せませんでした', errorText(e));
    }
  };

  const empty = () => {
    if (items.length === 0) return;
    dispatch({
      type: 'dialog',
      dialog: {
        kind: 'confirm',
        title: 'ごみ箱を空にする',
        message: `ごみ箱の ${items.length} 個の項目を完全に削除しますか？\n削除すると元に戻せません。`,
        okLabel: '完全に削除',
        danger: true,
        onOk: async () => {
          let answer: string;
          try {
            answer = await api.trashEmpty();
          } catch (e) {
            answer = errorText(e);
          }
          await read();
          if (answer !== '') failed('ごみ箱を空にできませんでした', answer);
          else say('ごみ箱を空にしました', 'ok');
        },
      },
    });
  };

  return (
    <div class="trash-view">
      <div class="trash-bar">
        <span class="trash-title">
          <IconTrash size={16} /> ごみ箱
          {load.kind === 'ok' && <span class="trash-count">{items.length} 個の項目</span>}
        </span>
        <button class="btn primary" disabled={chosen.length === 0} onClick={() => void restore()}>
          元に戻す
        </button>
        <button class="btn danger" disabled={items.length === 0} onClick={empty}>
          ごみ箱を空にする
        </button>
        <button
          class="btn trash-refresh"
          title="最新の情報に更新"
          aria-label="最新の情報に更新"
          onClick={() => void read()}
        >
          <IconRefresh size={14} />
        </button>
      </div>
      <div class="trash-head" role="row">
        <span>名前</span>
        <span>元の場所</span>
        <span>削除した日時</span>
        <span class="num">サイズ</span>
      </div>
      <div class="trash-rows" role="grid" aria-label="ごみ箱" tabIndex={0} ref={listRef} onKeyDown={onKey}>
        {load.kind === 'loading' && <div class="trash-note">読み込んでいます…</div>}
        {load.kind === 'error' && <div class="trash-note error">{load.message}</div>}
        {load.kind === 'ok' && items.length === 0 && <div class="trash-note">ごみ箱は空です。</div>}
        {items.map((i) => (
          <div
            key={i.id}
            class={`trash-row${selected.has(i.id) ? ' selected' : ''}`}
            role="row"
            aria-selected={selected.has(i.id)}
            title={i.orig_path}
            onClick={(e) => pick(i, e)}
          >
            <span class="trash-name">
              {i.dir ? <IconFolder /> : <IconFile name={i.name} />}
              <span>{shownName(i.name).text}</span>
            </span>
            <span class="trash-orig">{parentPath(i.orig_path) ?? i.orig_path}</span>
            <span>{formatDate(i.deleted)}</span>
            <span class="num">{i.dir ? '' : formatSize(i.size)}</span>
          </div>
        ))}
      </div>
    </div>
  );
}
