// Opening a search hit: the editor at the hit's line and column, a workbook
// at its cell, the default program, or the recognised text of an image.
// Runs on the bridge thread of its call; never waits for the program it
// starts (Excel is driven on a thread of its own).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/app_context.h"
#include "common/json.h"
#include "ocr/grep_ocr.h"

namespace zelmo {

// The arguments after the editor's path that open `path` at `line` and
// `col` (each at least 1; 0 or less counts as 1), chosen by the editor's
// file name.
std::vector<std::string> editor_goto_args(std::string_view editor, const std::string& path,
                                          std::int64_t line, std::int64_t col);

// Opens the hit (`path`, `sheet`, `cell`, `line`, `cols`, `isdir`, `ocr`
// read) the way `how` says ("auto", "editor", "default", "ocrtext"; anything
// else counts as "editor"). Answers "" or a message for the user. `ocr` is
// the recognition component for "ocrtext" (empty: the program's own).
std::string grep_open(const AppContext& ctx, const json& hit, std::string_view how,
                      const OcrImport& ocr = {});

// Shows the workbook in Excel with the sheet active and the cell selected,
// on a thread of its own; falls back to the default program. Answers at
// once. Platform part.
void excel_goto(const std::string& path, const std::string& sheet, const std::string& cell);

}  // namespace zelmo
