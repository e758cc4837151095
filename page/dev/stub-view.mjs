// The stub's answers for the list's icons, the image preview, the list
// export and shortcuts to folders, with a few fixture files that show them
// (shortcuts and a program in the quotes folder, pictures in ピクチャ).
// Icons and pictures are real PNG files drawn here, so the page shows them
// exactly as it would show the program's. Developer tool only.

import { deflateSync } from 'node:zlib';

// ---- a tiny PNG writer and rasteriser ---------------------------------------

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
const crc32 = (buf) => {
  let c = 0xffffffff;
  for (const b of buf) c = CRC_TABLE[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
};
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'ascii');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(w, h, rgba) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8;
  ihdr[9] = 6;
  const raw = Buffer.alloc((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) rgba.copy(raw, y * (w * 4 + 1) + 1, y * w * 4, (y + 1) * w * 4);
  const sig = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
  return Buffer.concat([sig, chunk('IHDR', ihdr), chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}
const dataUrl = (buf) => `data:image/png;base64,${buf.toString('base64')}`;

/** A canvas of `size` pixels drawn in a 32-unit space, with 4×4 samples a pixel. */
function canvas(size, unit = 32) {
  const px = Buffer.alloc(size * size * 4);
  const scale = size / unit;
  const hex = (c) => [parseInt(c.slice(1, 3), 16), parseInt(c.slice(3, 5), 16), parseInt(c.slice(5, 7), 16)];
  const blend = (x, y, rgb, a) => {
    const i = (y * size + x) * 4;
    const da = px[i + 3] / 255;
    const oa = a + da * (1 - a);
    if (oa <= 0) return;
    for (let k = 0; k < 3; k++) px[i + k] = Math.round((rgb[k] * a + px[i + k] * da * (1 - a)) / oa);
    px[i + 3] = Math.round(oa * 255);
  };
  const fill = (inside, color, box) => {
    const rgb = hex(color);
    const [x0, y0, x1, y1] = box.map((v) => v * scale);
    for (let y = Math.max(0, Math.floor(y0)); y < Math.min(size, Math.ceil(y1)); y++)
      for (let x = Math.max(0, Math.floor(x0)); x < Math.min(size, Math.ceil(x1)); x++) {
        let n = 0;
        for (let sy = 0; sy < 4; sy++)
          for (let sx = 0; sx < 4; sx++) if (inside((x + (sx + 0.5) / 4) / scale, (y + (sy + 0.5) / 4) / scale)) n++;
        if (n) blend(x, y, rgb, n / 16);
      }
  };
  return {
    poly(points, color) {
      const xs = points.map((p) => p[0]);
      const ys = points.map((p) => p[1]);
      const inside = (x, y) => {
        let c = false;
        for (let i = 0, j = points.length - 1; i < points.length; j = i++) {
          const [xi, yi] = points[i];
          const [xj, yj] = points[j];
          if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) c = !c;
        }
        return c;
      };
      fill(inside, color, [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)]);
    },
    rect(x, y, w, h, color) {
      this.poly(
        [
          [x, y],
          [x + w, y],
          [x + w, y + h],
          [x, y + h],
        ],
        color,
      );
    },
    circle(cx, cy, r, color) {
      fill((x, y) => (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color, [cx - r, cy - r, cx + r, cy + r]);
    },
    png: () => png(size, size, px),
  };
}

// ---- icons --------------------------------------------------------------------

const FAMILIES = {
  sheet: { color: '#1d7044', exts: ['xlsx', 'xls', 'xlsm', 'csv'] },
  word: { color: '#2b5797', exts: ['docx', 'doc', 'rtf'] },
  slides: { color: '#c55a11', exts: ['pptx', 'ppt'] },
  pdf: { color: '#c8201e', exts: ['pdf'] },
  archive: { color: '#c99a06', exts: ['zip', '7z', 'lzh', 'rar'] },
  mail: { color: '#0a64ad', exts: ['msg', 'eml'] },
  image: { color: '#7a4fc0', exts: ['png', 'jpg', 'jpeg', 'gif', 'bmp', 'webp', 'svg', 'ico'] },
  program: { color: '#3a6fd8', exts: ['exe', 'msi', 'appimage'] },
};
const familyOf = (ext) => Object.entries(FAMILIES).find(([, f]) => f.exts.includes(ext))?.[0] ?? '';

function drawFolder(c) {
  c.poly(
    [
      [2, 6],
      [12, 6],
      [14.5, 9],
      [30, 9],
      [30, 27],
      [2, 27],
    ],
    '#d9a520',
  );
  c.rect(2, 11, 28, 16, '#f4c542');
  c.rect(2, 11, 28, 1.2, '#f9d978');
}

function drawPage(c, family) {
  c.poly(
    [
      [6, 2],
      [20.5, 2],
      [27, 8.5],
      [27, 30],
      [6, 30],
    ],
    '#8a929b',
  );
  c.poly(
    [
      [7, 3],
      [20, 3],
      [26, 9],
      [26, 29],
      [7, 29],
    ],
    '#ffffff',
  );
  c.poly(
    [
      [20, 3],
      [20, 9],
      [26, 9],
    ],
    '#dfe3e8',
  );
  const f = FAMILIES[family];
  if (family === 'image') {
    c.rect(9, 12, 15, 12, '#dcebfa');
    c.poly(
      [
        [9, 24],
        [14, 17],
        [18, 21],
        [20, 19],
        [24, 24],
      ],
      '#2e8b57',
    );
    c.circle(20.5, 15, 1.7, '#f4b400');
    return;
  }
  if (!f) {
    for (const y of [12, 16, 20, 24]) c.rect(10, y, y === 24 ? 9 : 13, 1.4, '#a7aeb6');
    return;
  }
  for (const y of [6, 10]) c.rect(10, y, 8, 1.2, '#c9ced6');
  c.rect(3, 14, 17, 13, f.color);
  if (family === 'sheet') {
    for (const y of [17.5, 20.5, 23.5]) c.rect(5, y, 13, 0.9, '#ffffff');
    c.rect(10.5, 16, 0.9, 9.5, '#ffffff');
  } else if (family === 'archive') {
    for (let y = 15; y < 26; y += 2.4) c.rect(10.5, y, 2, 1.2, '#ffffff');
  } else if (family === 'pdf') {
    c.poly(
      [
        [6, 24],
        [11.5, 16],
        [17, 24],
      ],
      '#ffffff',
    );
  } else {
    for (const y of [17, 20, 23]) c.rect(6, y, 11, 1.2, '#ffffff');
  }
}

function drawProgram(c) {
  c.rect(3, 5, 26, 22, '#2f5fb3');
  c.rect(3, 5, 26, 5, '#1e3f7a');
  c.rect(5, 12, 22, 13, '#ffffff');
  c.rect(7, 14, 8, 2, '#3a6fd8');
  c.rect(7, 18, 14, 1.4, '#a7aeb6');
  c.rect(7, 21, 11, 1.4, '#a7aeb6');
}

function drawLinkArrow(c) {
  c.rect(1, 19, 12, 12, '#8a929b');
  c.rect(2, 20, 10, 10, '#ffffff');
  c.poly(
    [
      [4, 28.5],
      [4, 25],
      [7.5, 22.5],
      [6.5, 21.5],
      [11, 21],
      [10.5, 25.5],
      [9.5, 24.5],
      [5.5, 27],
      [5.5, 28.5],
    ],
    '#1565c0',
  );
}

function drawGlobe(c) {
  c.circle(16, 16, 12, '#1a73e8');
  c.circle(16, 16, 10.5, '#8ab4f8');
  c.rect(5, 15.3, 22, 1.4, '#1a73e8');
  c.rect(15.3, 5, 1.4, 22, '#1a73e8');
}

const iconCache = new Map();
function icon(kind, size) {
  const key = `${kind}@${size}`;
  if (!iconCache.has(key)) {
    const c = canvas(size);
    const [what, detail] = kind.replace('+link', '').split(':');
    if (what === 'folder') drawFolder(c);
    else if (what === 'program') drawProgram(c);
    else if (what === 'globe') drawGlobe(c);
    else drawPage(c, detail ?? '');
    if (kind.endsWith('+link')) drawLinkArrow(c);
    iconCache.set(key, dataUrl(c.png()));
  }
  return iconCache.get(key);
}
const typeKind = (ext) => (ext === '/' ? 'folder' : familyOf(ext) === 'program' ? 'program' : `page:${familyOf(ext)}`);

// ---- pictures for the preview -----------------------------------------------

/** A landscape of w × h pixels: sky, sun, two hills, a lake. Made once per size. */
function landscape(w, h, tone) {
  const px = Buffer.alloc(w * h * 4);
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      const t = y / h;
      let r = 120 + 100 * t;
      let g = 170 + 60 * t;
      let b = 235 - 20 * t;
      if ((x - w * 0.72) ** 2 + (y - h * 0.28) ** 2 < (h * 0.09) ** 2) [r, g, b] = [255, 214, 90];
      const hill1 = h * 0.62 - Math.sin((x / w) * Math.PI * 1.3) * h * 0.22;
      const hill2 = h * 0.7 - Math.sin((x / w) * Math.PI * 2.1 + 1.2) * h * 0.12;
      if (y > hill1) [r, g, b] = [60 + tone, 120, 70];
      if (y > hill2) [r, g, b] = [90 + tone, 150, 80];
      if (y > h * 0.82) [r, g, b] = [70, 130 + 20 * Math.sin(x / 9), 190];
      px[i] = r;
      px[i + 1] = g;
      px[i + 2] = b;
      px[i + 3] = 255;
    }
  return png(w, h, px);
}

/** A logo with a transparent background, to show the pane's checkerboard. */
function logo() {
  const c = canvas(240, 32);
  c.circle(16, 16, 13, '#0067c0');
  c.circle(16, 16, 9, '#ffffff');
  c.rect(11, 11, 10, 10, '#0067c0');
  return c.png();
}

// ---- methods -----------------------------------------------------------------

export function addViewStub({ methods, tree, settings, config, home, quotes, entry, at, launched }) {
  const pictures = `${home}/ピクチャ`;
  tree
    .get(quotes)
    .push(
      entry('営業部 共有フォルダ.lnk', false, 1523, at(2026, 9, 1, 9, 0)),
      entry('社内ポータル.url', false, 214, at(2026, 5, 20, 13, 10)),
      entry('見積ツール.exe', false, 2_845_184, at(2026, 8, 2, 11, 45)),
    );
  tree.set(pictures, [
    entry('会社ロゴ.png', false, 18_342, at(2026, 2, 14, 13, 13)),
    entry('展示会_会場.jpg', false, 2_482_113, at(2026, 10, 2, 11, 58)),
    entry('工場見学_01.jpg', false, 3_104_250, at(2026, 9, 18, 10, 4)),
    entry('工場見学_02.jpg', false, 2_996_004, at(2026, 9, 18, 10, 6), { cloud: true }),
    entry('航空写真_原寸.tif', false, 48_234_110, at(2026, 7, 7, 16, 20)),
    entry('パノラマ_原寸.jpg', false, 41_943_040, at(2026, 7, 7, 16, 25)),
    entry('撮影メモ.txt', false, 640, at(2026, 10, 2, 12, 0)),
  ]);
  const LINKS = { '営業部 共有フォルダ.lnk': '/mnt/share/営業部', '社内ポータル.url': 'https://portal.example.co.jp/' };
  const pictureFiles = new Map();
  const pictureOf = (name) => {
    if (!pictureFiles.has(name)) {
      const tone = [...name].reduce((a, ch) => a + ch.charCodeAt(0), 0) % 60;
      pictureFiles.set(name, name.includes('ロゴ') ? logo() : landscape(960, 640, tone));
    }
    return pictureFiles.get(name);
  };
  const findEntry = (p) => {
    const cut = p.lastIndexOf('/');
    return (tree.get(p.slice(0, cut) || '/') ?? []).find((r) => r.name === p.slice(cut + 1));
  };
  const extOf = (name) => {
    const d = name.lastIndexOf('.');
    return d > 0 ? name.slice(d + 1).toLowerCase() : '';
  };

  Object.assign(methods, {
    ext_icons: (exts, size = 32) => {
      const out = {};
      for (const e of exts.slice(0, 300)) out[e] = icon(typeKind(String(e)), size === 64 ? 64 : 32);
      return out;
    },
    lnk_icons: (folder, names, size = 32) => {
      const px = size === 64 ? 64 : 32;
      const out = {};
      for (const n of names.slice(0, 500)) {
        const ext = extOf(n);
        const target = ext === 'lnk' || ext === 'url' ? (LINKS[n] ?? '') : '';
        const kind =
          ext === 'url' ? 'globe+link' : ext === 'lnk' ? (target ? 'folder+link' : 'page:+link') : typeKind(ext);
        out[n] = { t: target, d: target.startsWith('/'), img: icon(kind, px) };
      }
      return out;
    },
    lnk_folder: (path) => {
      const name = path.slice(path.lastIndexOf('/') + 1);
      const t = LINKS[name] ?? '';
      return t.startsWith('/') ? t : '';
    },
    read_image: async (path) => {
      const name = path.slice(path.lastIndexOf('/') + 1);
      if (!['png', 'jpg', 'jpeg', 'jfif', 'gif', 'bmp', 'webp', 'ico', 'svg', 'avif'].includes(extOf(name)))
        return { error: '画像ではありません' };
      const e = findEntry(path);
      if (e?.cloud) return { error: 'クラウドのみのファイルです（開くとクラウドから取得します）' };
      if (e && e.size > 30 * 1048576)
        return {
          error: `大きすぎるので表示しません（${(e.size / 1048576).toFixed(1)} MB ＞ ini の preview_max_mb = 30）`,
        };
      await new Promise((r) => setTimeout(r, 120));
      const bytes = pictureOf(name);
      return { url: dataUrl(bytes), size: e?.size ?? bytes.length };
    },
    set_preview: (on, width) => {
      if (typeof width !== 'number') throw new Error('width is not a number');
      settings.preview = on === true;
      settings.preview_width = Math.min(1600, Math.max(160, Math.trunc(width) || 360));
      return launched(`set_preview ${settings.preview} ${settings.preview_width}`);
    },
    set_bar_label: (mode) => {
      config.barLabel = mode === 'icon' ? 'icon' : 'full';
      return launched(`set_bar_label ${config.barLabel}`);
    },
    export_xlsx: (folder, rows) => {
      const base =
        folder
          .replace(/[\\/]+$/, '')
          .split(/[\\/]/)
          .pop()
          ?.replace(/[\\/:*?"<>|]/g, '') || '一覧';
      const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '_');
      const path = `${home}/デスクトップ/ゼルモ_${base}_${stamp}.xlsx`;
      launched(`export_xlsx ${folder}: ${rows.length} rows, first ${JSON.stringify(rows[0] ?? null)}`);
      return { ok: true, path, msg: `Excel に書き出しました（${rows.length} 件）: ${path}` };
    },
  });
}
