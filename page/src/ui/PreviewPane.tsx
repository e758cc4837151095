// The preview pane on the right of the list: the selected picture fitted to
// the pane over a checkerboard (so transparent pictures read as such), its
// name, size on disk and pixel size; the program's reason when it will not
// hand the picture over; a quiet hint for anything else.

import { useState } from 'preact/hooks';
import { shownName } from '../lib/osName';
import { imageFacts } from '../state/preview';
import { IconClose, IconImage, IconWarning } from './icons';
import type { Preview } from './usePreview';

export function PreviewPane({ preview }: { preview: Preview }) {
  const { subject, image } = preview;
  // Pixel sizes are known once the picture is decoded; kept with the picture they belong to.
  const [decoded, setDecoded] = useState({ url: '', w: 0, h: 0 });
  const shown = image.kind === 'done' && image.ok ? image.url : '';
  const pixels = decoded.url === shown ? decoded : { w: 0, h: 0 };

  const name = subject.item ? shownName(subject.item.name).text : '';
  let body;
  if (subject.kind === 'hint') {
    body = (
      <div class="preview-hint">
        <IconImage size={40} />
        <p>{subject.text}</p>
      </div>
    );
  } else if (image.kind === 'done' && !image.ok) {
    body = (
      <div class="preview-hint preview-error" role="alert">
        <IconWarning size={28} />
        <p>{image.error}</p>
      </div>
    );
  } else if (image.kind === 'done' && image.ok) {
    body = (
      <div class="preview-stage">
        <img
          src={image.url}
          alt={name}
          draggable={false}
          onLoad={(e) => {
            const img = e.currentTarget as HTMLImageElement;
            setDecoded({ url: img.src, w: img.naturalWidth, h: img.naturalHeight });
          }}
        />
      </div>
    );
  } else {
    body = (
      <div class="preview-hint">
        <span class="spinner" aria-hidden="true" />
        <p>読み込んでいます…</p>
      </div>
    );
  }

  return (
    <aside class="preview-pane" style={{ width: `${preview.width}px` }} aria-label="プレビュー">
      <div class="preview-head">
        <span class="preview-title">プレビュー</span>
        <button
          class="mini preview-close"
          title="プレビューを閉じる (Alt+P)"
          aria-label="プレビューを閉じる"
          onClick={preview.toggle}
        >
          <IconClose size={14} />
        </button>
      </div>
      <div class="preview-body">{body}</div>
      {subject.item && (
        <div class="preview-info">
          <div class="preview-name" title={name}>
            {name}
          </div>
          {image.kind === 'done' && image.ok && (
            <div class="preview-facts">{imageFacts(image.size, pixels.w, pixels.h)}</div>
          )}
        </div>
      )}
    </aside>
  );
}
