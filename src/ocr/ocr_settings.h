// The two tuning values of text recognition, `ocr_english` and `ocr_scale`,
// read from the main program's settings file with rules of their own, stricter
// than the program's reader: any doubt about the file (a repeated section or
// key, a line that is not a key, text in no code page) means "not set".
// Read afresh at every call; blocking file read; safe from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelmo {

// The value of `key`, else `alt_key`, in [settings], else in [設定]; nothing
// when the file is missing or fails the rules.
std::optional<std::string> ocr_setting(const std::filesystem::path& ini, std::string_view key,
                                       std::string_view alt_key);
// The same lookup over the bytes of a file.
std::optional<std::string> ocr_setting_in(std::string_view bytes, std::string_view key,
                                          std::string_view alt_key);

// `ocr_english`: on unless the value is one of the words for "no".
bool ocr_english_value(const std::optional<std::string>& value);
// `ocr_scale`: 1.0 to 4.0; empty, missing or unreadable gives 1.0.
double ocr_scale_value(const std::optional<std::string>& value);

bool ocr_english_setting(const std::filesystem::path& ini);
double ocr_scale_setting(const std::filesystem::path& ini);

}  // namespace zelmo
