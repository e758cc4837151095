// Where a picture in an answer comes from. Answers name their pictures the
// way people write them in a document: a path relative to the FAQ's picture
// folder ("画像/検索.png"), or a full path on the PC or the file server.

/** Sources the web view can show by itself; everything else is read by the program. */
export function isDirectSource(src: string): boolean {
  return /^(data:|https?:)/i.test(src.trim());
}

/** A path that stands on its own: a root, a share, a home or %VARIABLE% path, a drive, a file: URL. */
export function isAbsoluteSource(src: string): boolean {
  return /^([/\\~%]|[a-z]:|file:)/i.test(src);
}

function decoded(src: string): string {
  try {
    return decodeURI(src);
  } catch {
    // "%APPDATA%\…" and stray percent signs are not escapes; keep them as written.
    return src;
  }
}

/**
 * The path to hand to faq_image for a picture's source as written in the answer:
 * a path that stands on its own goes as written, any other is joined to the FAQ's
 * picture folder with its %-escapes undone ("my%20pic.png" names "my pic.png").
 */
export function resolveImageSource(src: string, imageBase: string): string {
  const written = src.trim();
  const path = decoded(written);
  if (path === '' || isAbsoluteSource(path)) return written;
  const base = imageBase.trim().replace(/[\\/]+$/, '');
  const rel = path.replace(/^(\.[\\/]+)+/, '');
  return base === '' ? rel : `${base}/${rel}`;
}

/** Links that must never be handed on: they would run code instead of opening something. */
export function isScriptLink(href: string): boolean {
  // Browsers ignore control characters and blanks inside a scheme name.
  const plain = href.replace(/[\u0000-\u0020]/g, '');
  return /^(javascript|vbscript|data):/i.test(plain);
}

/**
 * Markdown reads "\\" as an escaped backslash, which would take a share path
 * such as \\fileserver\手順書.pdf down to \fileserver\手順書.pdf: where the author
 * wrote two backslashes at the start of an address (`raw` is the whole link as
 * written), both are kept.
 */
export function shareAddress(href: string, raw: string): string {
  return /^\\(?!\\)/.test(href) && /\]\(\s*<?\\\\/.test(raw) ? `\\${href}` : href;
}
