import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import type { DrivePlace, Place, UserPlace } from '../bridge/api';
import { folderName, samePath } from '../lib/paths';
import { formatSize } from '../state/listing';
import {
  IconChevronDown,
  IconChevronRight,
  IconClose,
  IconDrive,
  IconFolder,
  IconPencil,
  IconPlus,
  IconTrash,
  IconTrashBin,
  IconUserPlace,
} from './icons';

export type OpenHow = 'here' | 'tab';
export type SectionId = 'places' | 'favorites' | 'recent' | 'drives';

export interface SidebarProps {
  favorites: Place[];
  recent: string[];
  drives: Place[];
  /** The user's folders; empty until the program has answered. */
  places: UserPlace[];
  /** How full each drive is, by path, once the program has answered. */
  driveSpace: DrivePlace[];
  /** The Trash is shown in the list area. */
  trashShown: boolean;
  onOpenTrash: () => void;
  current: string;
  collapsed: Record<string, boolean>;
  onToggle: (id: SectionId) => void;
  onOpen: (path: string, how: OpenHow) => void;
  onAddFavorite: () => void;
  onRenameFavorite: (idx: number) => void;
  onRemoveFavorite: (idx: number) => void;
  onRemoveRecent: (path: string) => void;
  onClearRecent: () => void;
  onItemMenu: (section: SectionId, idx: number, x: number, y: number) => void;
}

interface EntryProps {
  icon: JSX.Element;
  label: string;
  path: string;
  current: boolean;
  actions?: JSX.Element;
  /** A second line under the label (a drive's space). */
  detail?: JSX.Element;
  onOpen: (how: OpenHow) => void;
  onMenu: (x: number, y: number) => void;
  onKey?: (e: KeyboardEvent) => void;
}

function Entry(p: EntryProps) {
  return (
    <div
      class={`nav-item${p.current ? ' current' : ''}${p.detail ? ' with-detail' : ''}`}
      role="treeitem"
      aria-selected={p.current}
      tabIndex={-1}
      data-nav-item=""
      title={p.path}
      onMouseDown={(e) => {
        if (e.button === 1) e.preventDefault();
      }}
      onClick={() => p.onOpen('here')}
      onAuxClick={(e) => {
        if (e.button === 1) p.onOpen('tab');
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        p.onMenu(e.clientX, e.clientY);
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          p.onOpen(e.ctrlKey ? 'tab' : 'here');
        } else if (e.key === 'ContextMenu' || (e.key === 'F10' && e.shiftKey)) {
          e.preventDefault();
          const r = (e.currentTarget as HTMLElement).getBoundingClientRect();
          p.onMenu(r.left + 24, r.bottom);
        } else p.onKey?.(e);
      }}
    >
      <span class="nav-icon">{p.icon}</span>
      {p.detail ? (
        <span class="nav-text">
          <span class="nav-label">{p.label}</span>
          {p.detail}
        </span>
      ) : (
        <span class="nav-label">{p.label}</span>
      )}
      {p.actions && <span class="nav-actions">{p.actions}</span>}
    </div>
  );
}

function MiniButton(props: { title: string; onClick: () => void; children: JSX.Element }) {
  return (
    <button
      class="mini"
      title={props.title}
      aria-label={props.title}
      tabIndex={-1}
      onClick={(e) => {
        e.stopPropagation();
        props.onClick();
      }}
    >
      {props.children}
    </button>
  );
}

function Section(props: {
  id: SectionId;
  title: string;
  collapsed: boolean;
  onToggle: (id: SectionId) => void;
  tools?: JSX.Element;
  onPointerIn?: () => void;
  onPointerOut?: () => void;
  children: JSX.Element | JSX.Element[];
}) {
  return (
    <section
      class="nav-section"
      aria-label={props.title}
      onMouseEnter={props.onPointerIn}
      onMouseLeave={props.onPointerOut}
    >
      <div class="nav-header">
        <button
          class="nav-toggle"
          tabIndex={-1}
          aria-expanded={!props.collapsed}
          onClick={() => props.onToggle(props.id)}
        >
          {props.collapsed ? <IconChevronRight size={12} /> : <IconChevronDown size={12} />}
          <span>{props.title}</span>
        </button>
        {props.tools && <span class="nav-tools">{props.tools}</span>}
      </div>
      {!props.collapsed && (
        <div class="nav-list" role="group">
          {props.children}
        </div>
      )}
    </section>
  );
}

/** Arrow keys walk the entries of all sections as one list, as Explorer's pane does. */
function onPaneKey(e: KeyboardEvent) {
  if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(e.key)) return;
  const pane = e.currentTarget as HTMLElement;
  const entries = Array.from(pane.querySelectorAll<HTMLElement>('[data-nav-item]'));
  if (entries.length === 0) return;
  const at = entries.indexOf(document.activeElement as HTMLElement);
  let next = at;
  if (e.key === 'ArrowDown') next = Math.min(entries.length - 1, at + 1);
  else if (e.key === 'ArrowUp') next = Math.max(0, at - 1);
  else if (e.key === 'Home') next = 0;
  else next = entries.length - 1;
  entries[next].focus();
  e.preventDefault();
}

/** Used and free space as Explorer shows it under a drive: a bar, red when nearly full. */
function DriveBar({ space }: { space: DrivePlace | undefined }) {
  if (!space || space.total === null || space.free === null || space.total <= 0) return <></>;
  const used = Math.min(1, Math.max(0, (space.total - space.free) / space.total));
  const text = `空き ${formatSize(space.free)} / ${formatSize(space.total)}`;
  return (
    <span class="drive-space" title={`${text}（${Math.round(used * 100)}% 使用）`}>
      <span class={`drive-bar${used >= 0.9 ? ' full' : ''}`} role="meter" aria-valuenow={Math.round(used * 100)}>
        <span style={{ width: `${used * 100}%` }} />
      </span>
      <span class="drive-free">{text}</span>
    </span>
  );
}

/**
 * The recent list as shown: while the pointer is over it, entries keep their
 * places (one removed goes at once, new ones wait) so that a click never
 * lands on an entry that moved under the pointer; the new order comes when
 * the pointer leaves.
 */
function useSteadyList(live: string[]) {
  const [hover, setHover] = useState(false);
  const shown = useRef(live);
  shown.current = hover ? shown.current.filter((x) => live.includes(x)) : live;
  return { list: shown.current, enter: () => setHover(true), leave: () => setHover(false) };
}

export function Sidebar(p: SidebarProps) {
  const isCurrent = (path: string) => !!p.current && !p.trashShown && samePath(path, p.current);
  const recent = useSteadyList(p.recent);
  return (
    <nav class="sidebar" aria-label="ナビゲーション ウィンドウ" role="tree" onKeyDown={onPaneKey}>
      <Section id="places" title="PC" collapsed={!!p.collapsed.places} onToggle={p.onToggle}>
        {[
          ...p.places.map((f) => (
            <Entry
              key={f.path}
              icon={<IconUserPlace kind={f.kind} />}
              label={f.name}
              path={f.path}
              current={isCurrent(f.path)}
              onOpen={(how) => p.onOpen(f.path, how)}
              onMenu={() => {}}
            />
          )),
          <Entry
            key="trash"
            icon={<IconTrashBin />}
            label="ごみ箱"
            path="ごみ箱"
            current={p.trashShown}
            onOpen={() => p.onOpenTrash()}
            onMenu={() => {}}
          />,
        ]}
      </Section>
      <Section
        id="favorites"
        title="お気に入り"
        collapsed={!!p.collapsed.favorites}
        onToggle={p.onToggle}
        tools={
          <MiniButton title="現在のフォルダをお気に入りに追加" onClick={p.onAddFavorite}>
            <IconPlus size={12} />
          </MiniButton>
        }
      >
        {p.favorites.length === 0 ? (
          <div class="nav-empty">お気に入りはまだありません。</div>
        ) : (
          p.favorites.map((f, i) => (
            <Entry
              key={`${i}:${f.path}`}
              icon={<IconFolder />}
              label={f.name}
              path={f.path}
              current={isCurrent(f.path)}
              onOpen={(how) => p.onOpen(f.path, how)}
              onMenu={(x, y) => p.onItemMenu('favorites', i, x, y)}
              onKey={(e) => {
                if (e.key === 'F2') p.onRenameFavorite(i);
                else if (e.key === 'Delete') p.onRemoveFavorite(i);
              }}
              actions={
                <>
                  <MiniButton title="名前の変更" onClick={() => p.onRenameFavorite(i)}>
                    <IconPencil size={12} />
                  </MiniButton>
                  <MiniButton title="お気に入りから削除" onClick={() => p.onRemoveFavorite(i)}>
                    <IconClose size={12} />
                  </MiniButton>
                </>
              }
            />
          ))
        )}
      </Section>
      <Section
        id="recent"
        title="最近使ったフォルダ"
        collapsed={!!p.collapsed.recent}
        onToggle={p.onToggle}
        onPointerIn={recent.enter}
        onPointerOut={recent.leave}
        tools={
          p.recent.length > 0 ? (
            <MiniButton title="履歴を消去" onClick={p.onClearRecent}>
              <IconTrash size={12} />
            </MiniButton>
          ) : undefined
        }
      >
        {recent.list.length === 0 ? (
          <div class="nav-empty">最近使ったフォルダはありません。</div>
        ) : (
          recent.list.map((path) => (
            <Entry
              key={path}
              icon={<IconFolder />}
              label={folderName(path)}
              path={path}
              current={isCurrent(path)}
              onOpen={(how) => p.onOpen(path, how)}
              onMenu={(x, y) => p.onItemMenu('recent', p.recent.indexOf(path), x, y)}
              onKey={(e) => {
                if (e.key === 'Delete') p.onRemoveRecent(path);
              }}
              actions={
                <MiniButton title="履歴から削除" onClick={() => p.onRemoveRecent(path)}>
                  <IconClose size={12} />
                </MiniButton>
              }
            />
          ))
        )}
      </Section>
      <Section id="drives" title="ドライブ" collapsed={!!p.collapsed.drives} onToggle={p.onToggle}>
        {p.drives.length === 0 ? (
          <div class="nav-empty">ドライブがありません。</div>
        ) : (
          p.drives.map((d, i) => (
            <Entry
              key={d.path}
              icon={<IconDrive />}
              label={d.name}
              path={d.path}
              current={isCurrent(d.path)}
              onOpen={(how) => p.onOpen(d.path, how)}
              onMenu={(x, y) => p.onItemMenu('drives', i, x, y)}
              detail={<DriveBar space={p.driveSpace.find((s) => samePath(s.path, d.path))} />}
            />
          ))
        )}
      </Section>
    </nav>
  );
}

/** The entry F6 lands on: the one for the folder shown, else the first. */
export function focusSidebar(root: HTMLElement | null): void {
  if (!root) return;
  const target =
    root.querySelector<HTMLElement>('[data-nav-item].current') ?? root.querySelector<HTMLElement>('[data-nav-item]');
  (target ?? root).focus();
}
