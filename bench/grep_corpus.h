// The content-search benchmark's corpus: a few thousand files of realistic
// Japanese and ASCII office text under one folder, in UTF-8 (LF and CR LF),
// UTF-16 LE with a byte order mark and Shift_JIS, plus binary files with a
// text extension. Made once and reused while its stamp matches.
// Single-threaded; writes only under the folder it is given.
#pragma once

#include <filesystem>

namespace zelmo::bench {

// Words planted at a known rate, so each benchmark pattern has hits in the
// thousands rather than none or millions.
inline constexpr const char* LITERAL = "見積番号";
inline constexpr const char* CASELESS = "invoice-total";  // planted in mixed case
inline constexpr const char* REGEX = "受注[0-9]{4}-[A-Z]{2}";

// Fills `root` with utf/ (UTF-8, UTF-16 and binary files) and sjis/ (Shift_JIS
// only) unless a complete corpus of this version is there already.
void make_corpus(const std::filesystem::path& root);

}  // namespace zelmo::bench
