import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { breadcrumbs } from '../lib/paths';
import {
  IconBack,
  IconDrive,
  IconForward,
  IconFolder,
  IconMore,
  IconRefresh,
  IconStar,
  IconUp,
  IconNewFolder,
  IconCut,
  IconCopy,
  IconPaste,
  IconRename,
  IconTrash,
  IconSize,
  IconSearch,
  IconHelp,
  IconPreviewPane,
} from './icons';
import { Breadcrumbs } from './Breadcrumbs';

export type ListCommand = 'newFolder' | 'cut' | 'copy' | 'paste' | 'rename' | 'delete' | 'size';

export interface CommandState {
  canCreate: boolean;
  hasSelection: boolean;
  single: boolean;
  canPaste: boolean;
  canSize: boolean;
}

export interface AddressControl {
  focus?: () => void;
}

function ToolButton(props: {
  icon: JSX.Element;
  label: string;
  tip: string;
  showLabel: boolean;
  /** The label stays until the window is narrow; the others go first. */
  keepLabel?: boolean;
  /** Left out of a narrow window; the list's menu and keys still offer it. */
  wide?: boolean;
  disabled?: boolean;
  pressed?: boolean;
  onClick: (e: MouseEvent) => void;
  onContextMenu?: (e: MouseEvent) => void;
}) {
  return (
    <button
      class={
        `toolbtn${props.showLabel ? ' with-label' : ''}${props.keepLabel ? ' keep-label' : ''}` +
        `${props.wide ? ' wide-only' : ''}${props.pressed ? ' pressed' : ''}`
      }
      title={props.tip}
      aria-label={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
      onContextMenu={props.onContextMenu}
    >
      {props.icon}
      {props.showLabel && <span class="toolbtn-label">{props.label}</span>}
    </button>
  );
}

function AddressBar(props: {
  path: string;
  control: AddressControl;
  onSubmit: (text: string) => boolean | Promise<boolean>;
  onCrumb: (path: string, newTab: boolean) => void;
  onLeave: () => void;
}) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState(props.path);
  const inputRef = useRef<HTMLInputElement>(null);

  const startEdit = () => {
    setText(props.path);
    setEditing(true);
  };
  props.control.focus = startEdit;

  useEffect(() => {
    if (!editing) setText(props.path);
  }, [props.path, editing]);

  useEffect(() => {
    if (editing && inputRef.current) {
      inputRef.current.focus();
      inputRef.current.select();
    }
  }, [editing]);

  const crumbs = props.path ? breadcrumbs(props.path) : [];
  return (
    <div class={`address${editing ? ' editing' : ''}`}>
      <span class="address-icon">{crumbs.length === 1 ? <IconDrive /> : <IconFolder />}</span>
      {editing ? (
        <input
          ref={inputRef}
          class="address-input"
          type="text"
          value={text}
          spellcheck={false}
          aria-label="アドレス"
          onInput={(e) => setText((e.target as HTMLInputElement).value)}
          onKeyDown={(e) => {
            // Enter also confirms a kana-kanji conversion; that one is not ours.
            if (e.isComposing || e.keyCode === 229) return;
            if (e.key === 'Enter') {
              e.preventDefault();
              // The answer may wait for the program to say what the path names.
              void Promise.resolve(props.onSubmit(text)).then((done) => {
                if (!done) return;
                setEditing(false);
                props.onLeave();
              });
            } else if (e.key === 'Escape') {
              e.preventDefault();
              e.stopPropagation();
              setEditing(false);
              props.onLeave();
            }
          }}
          onBlur={() => setEditing(false)}
        />
      ) : (
        <Breadcrumbs path={props.path} onCrumb={props.onCrumb} onEdit={startEdit} />
      )}
    </div>
  );
}

export interface ToolbarProps {
  path: string;
  canBack: boolean;
  canForward: boolean;
  canUp: boolean;
  showLabels: boolean;
  isFavorite: boolean;
  address: AddressControl;
  onBack: () => void;
  onForward: () => void;
  onHistoryMenu: (dir: 'back' | 'forward', e: MouseEvent) => void;
  onUp: () => void;
  onRefresh: () => void;
  onAddressSubmit: (text: string) => boolean | Promise<boolean>;
  onCrumb: (path: string, newTab: boolean) => void;
  onAddressLeave: () => void;
  onAddFavorite: () => void;
  onMore: (el: HTMLElement) => void;
  onSearch: () => void;
  /** The search panel is open. */
  searching: boolean;
  onHelp: () => void;
  /** The help screen is open. */
  helpShown: boolean;
  onPreview: () => void;
  /** The preview pane is shown. */
  previewShown: boolean;
  commands: CommandState;
  onCommand: (c: ListCommand) => void;
}

export function Toolbar(p: ToolbarProps) {
  return (
    <div class="toolbar" role="toolbar" aria-label="ナビゲーション">
      <div class="nav-buttons">
        <ToolButton
          icon={<IconBack />}
          label="戻る"
          tip="戻る (Alt+←)"
          showLabel={p.showLabels}
          disabled={!p.canBack}
          onClick={p.onBack}
          onContextMenu={(e) => p.onHistoryMenu('back', e)}
        />
        <ToolButton
          icon={<IconForward />}
          label="進む"
          tip="進む (Alt+→)"
          showLabel={p.showLabels}
          disabled={!p.canForward}
          onClick={p.onForward}
          onContextMenu={(e) => p.onHistoryMenu('forward', e)}
        />
        <ToolButton
          icon={<IconUp />}
          label="親フォルダ"
          tip="親フォルダへ移動 (Alt+↑)"
          showLabel={p.showLabels}
          disabled={!p.canUp}
          onClick={p.onUp}
        />
        <ToolButton
          icon={<IconRefresh />}
          label="最新の情報に更新"
          tip="最新の情報に更新 (F5)"
          showLabel={p.showLabels}
          onClick={p.onRefresh}
        />
      </div>
      <AddressBar
        path={p.path}
        control={p.address}
        onSubmit={p.onAddressSubmit}
        onCrumb={p.onCrumb}
        onLeave={p.onAddressLeave}
      />
      <div class="command-buttons" role="group" aria-label="ファイル操作">
        <ToolButton
          icon={<IconNewFolder />}
          label="新しいフォルダ"
          tip="新しいフォルダ (Ctrl+Shift+N)"
          showLabel={p.showLabels}
          disabled={!p.commands.canCreate}
          onClick={() => p.onCommand('newFolder')}
        />
        <span class="tool-sep wide-only" aria-hidden="true" />
        <ToolButton
          icon={<IconCut />}
          label="切り取り"
          wide
          tip="切り取り (Ctrl+X)"
          showLabel={false}
          disabled={!p.commands.hasSelection}
          onClick={() => p.onCommand('cut')}
        />
        <ToolButton
          icon={<IconCopy />}
          label="コピー"
          wide
          tip="コピー (Ctrl+C)"
          showLabel={false}
          disabled={!p.commands.hasSelection}
          onClick={() => p.onCommand('copy')}
        />
        <ToolButton
          icon={<IconPaste />}
          label="貼り付け"
          wide
          tip="貼り付け (Ctrl+V)"
          showLabel={false}
          disabled={!p.commands.canPaste}
          onClick={() => p.onCommand('paste')}
        />
        <ToolButton
          icon={<IconRename />}
          label="名前の変更"
          wide
          tip="名前の変更 (F2)"
          showLabel={false}
          disabled={!p.commands.single}
          onClick={() => p.onCommand('rename')}
        />
        <ToolButton
          icon={<IconTrash />}
          label="削除"
          wide
          tip="ごみ箱に移動 (Delete)"
          showLabel={false}
          disabled={!p.commands.hasSelection}
          onClick={() => p.onCommand('delete')}
        />
        <ToolButton
          icon={<IconSize />}
          label="フォルダのサイズを計算"
          wide
          tip="フォルダのサイズを計算"
          showLabel={false}
          disabled={!p.commands.canSize}
          onClick={() => p.onCommand('size')}
        />
      </div>
      <ToolButton
        icon={<IconSearch />}
        label="検索"
        tip="このフォルダの中を検索 (Ctrl+Shift+F)"
        showLabel={p.showLabels}
        keepLabel
        pressed={p.searching}
        onClick={p.onSearch}
      />
      <ToolButton
        icon={<IconStar filled={p.isFavorite} />}
        label={p.isFavorite ? 'お気に入りに登録済み' : 'お気に入りに追加'}
        tip={p.isFavorite ? 'このフォルダはお気に入りに登録されています' : 'このフォルダをお気に入りに追加'}
        showLabel={p.showLabels}
        keepLabel
        pressed={p.isFavorite}
        disabled={!p.path}
        onClick={p.onAddFavorite}
      />
      <ToolButton
        icon={<IconPreviewPane />}
        label="プレビュー"
        wide
        tip="プレビュー ウィンドウ (Alt+P)"
        showLabel={p.showLabels}
        pressed={p.previewShown}
        onClick={p.onPreview}
      />
      <ToolButton
        icon={<IconHelp />}
        label="ヘルプ"
        tip="ヘルプと FAQ (F1)"
        showLabel={false}
        pressed={p.helpShown}
        onClick={p.onHelp}
      />
      <ToolButton
        icon={<IconMore />}
        label="その他"
        tip="その他のメニュー"
        showLabel={false}
        onClick={(e) => p.onMore(e.currentTarget as HTMLElement)}
      />
    </div>
  );
}
