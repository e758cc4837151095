// The pixel rules of shell icons, apart from the shell that supplies them:
// the size an icon may have, transparency rebuilt from the mask for icons
// without alpha, the blue/red swap of Windows bitmaps, the shortcut arrow
// drawn over an icon, and the icon answer (a PNG data URL). Used by the
// platform extraction code on both systems. Pure; safe from any thread.
#pragma once

#include <cstddef>
#include <string>

namespace zelmo {

// The largest side of an icon we hand to the page; anything bigger is not an
// icon the shell meant for a list.
inline constexpr int ICON_MAX_SIDE = 256;

// True when 0 < width <= 256 and 0 < height <= 256.
bool icon_size_ok(long width, long height);

// True when some pixel of `bgra` (4-byte pixels, alpha last) has a non-zero
// alpha byte: the icon carries its own transparency.
bool has_alpha(const std::string& bgra);

// `bgra` holds 4-byte pixels (blue, green, red, alpha). When every alpha byte
// is 0 the icon carries no alpha channel: each pixel becomes transparent where
// the mask pixel's first byte is set and opaque elsewhere; with no mask (null,
// or one of another size) every pixel becomes opaque. Icons with any alpha
// keep theirs.
void rebuild_alpha(std::string& bgra, const std::string* mask);

// Swaps the first and third byte of every 4-byte pixel: BGRA becomes RGBA.
void swap_red_blue(std::string& pixels);

// Draws the shortcut arrow (a white box with a dark frame and an arrow bending
// up and to the right) over the lower-left corner of a square-ish RGBA icon,
// as file managers mark links.
void draw_link_arrow(std::string& rgba, std::size_t width, std::size_t height);

// "data:image/png;base64,…" for RGBA pixels (colour type 6, level 9), or ""
// when they cannot be encoded.
std::string icon_answer(std::size_t width, std::size_t height, const std::string& rgba);

}  // namespace zelmo
