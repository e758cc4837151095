// Whether a character takes two columns on a Japanese screen (East Asian
// Width Wide, Fullwidth or Ambiguous: Japanese fonts draw ○, ×, ─ and the
// Greek and Cyrillic letters full width), for lining up texts that mix kana, kanji and
// ASCII in fixed-width columns. ICU's data on Linux, a built-in table on
// Windows (which has no ICU). Pure; safe from any thread.
#pragma once

namespace zelmo {

// True for the East Asian Width classes W, F and A.
bool is_wide_character(char32_t c);

// The built-in table's answer, on every platform, so a test can hold it
// against ICU for every code point.
bool is_wide_by_table(char32_t c);

}  // namespace zelmo
