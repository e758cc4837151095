/*
 * Turns a search hit, given as JSON, into one opened program or a message for the user. grep_open
 * expands the path, checks that it exists, and then picks Excel at a cell, the default program,
 * the recognised text of an image, or the editor. Both editor routes end in start_editor_at, which
 * takes its position arguments from editor_goto_args. An empty string means that no failure was
 * reported, from the helpers up to the final answer.
 */
#include "search/grep_open.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "common/environment.h"
#include "common/file_io.h"
#include "common/process.h"
#include "common/text.h"
#include "config/expand.h"
#include "config/settings.h"
#include "files/editor.h"
#include "files/shell_open.h"
#include "ocr/grep_ocr.h"
#include "search/editor_program.h"

namespace zelmo {

namespace fs = std::filesystem;

namespace {

// Cuts at either kind of slash on every platform, so `C:\VS Code\Code.exe` gives `code.exe`; a
// bare name is kept whole.
std::string file_name_lower(std::string_view editor) {
  const std::size_t cut = editor.find_last_of("\\/");
  return to_lower(cut == std::string_view::npos ? editor : editor.substr(cut + 1));
}

// A value the page sent counts as set the way the page's own code reads it:
// true, a number other than 0, a non-empty string.
bool is_set(const json& hit, const char* key) {
  auto it = hit.find(key);
  if (it == hit.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return !it->get<std::string>().empty();
  if (it->is_array() || it->is_object()) return !it->empty();
  // JSON null ends here and counts as not set, like a missing key.
  return false;
}

// A missing key and a value of another type both give "", so a hit without a usable path ends in
// the not-found answer.
std::string text_of(const json& hit, const char* key) {
  auto it = hit.find(key);
  return it != hit.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The hit's line; 1 when absent or 0 (name-mode hits have no line).
std::int64_t line_of(const json& hit) {
  auto it = hit.find("line");
  std::int64_t line = 0;
  if (it != hit.end() && it->is_number()) line = static_cast<std::int64_t>(it->get<double>());
  return line > 0 ? line : 1;
}

// The column after the start of the first match; 1 when there is none.
std::int64_t column_of(const json& hit) {
  auto it = hit.find("cols");
  if (it == hit.end() || !it->is_array() || it->empty()) return 1;
  // Only the start of the first pair counts, and it is zero-based: [[4,9],[12,14]] gives column 5.
  const json& first = it->front();
  if (!first.is_array() || first.empty() || !first.front().is_number()) return 1;
  return static_cast<std::int64_t>(first.front().get<double>()) + 1;
}

// Why the editor did not start: the message for the user and the error
// text alone.
struct StartFailure {
  // Two forms are kept because grep_open shows the full message, while ocr_text_open puts its own
  // prefix before the bare error.
  std::string message;
  std::string error;
};

// Starts the editor on the file at the position, without waiting for it.
std::optional<StartFailure> start_editor_at(const std::string& editor, const std::string& path,
                                            std::int64_t line, std::int64_t col) {
  const std::optional<std::string> program = editor.empty() ? std::nullopt : editor_program(editor);
  if (!program) {
    // No editor, or a desktop entry whose program is unknown: the desktop
    // opens the file without a position, or says why it cannot.
    std::string message = start_editor(editor, {path});
    if (message.empty()) return std::nullopt;
    // start_editor gives a single text, so it serves as both forms.
    return StartFailure{message, message};
  }
  std::vector<std::string> args{*program};
  for (std::string& a : editor_goto_args(*program, path, line, col)) args.push_back(std::move(a));
  std::string error = start_process(args, "");
  if (error.empty()) return std::nullopt;
  return StartFailure{editor_failed_message(*program, error), error};
}

// Writes the recognised text to a file and opens that in the editor. The two try blocks keep the
// answers apart: a failure up to ocr.save() says the image could not be read, a later one that the
// text could not be opened.
std::string ocr_text_open(const AppContext& ctx, const std::string& path, std::int64_t line,
                          const OcrImport& import) {
  const Settings settings = read_ini(ctx).settings;
  std::string text;
  try {
    GrepOcr ocr(ctx, settings, import);
    text = ocr.text(path);
    ocr.save();
  } catch (const std::exception& e) {
    return std::string("読み取れませんでした: ") + e.what();
  }
  try {
    std::error_code ec;
    // The absolute path is only for the heading; if it cannot be formed, the path is shown as
    // given.
    const fs::path image = fs::absolute(path_from_utf8(path), ec);
    const std::string full = ec ? path : path_to_utf8(image);
    const std::optional<std::string> temp = env_value("TEMP");
    const fs::path folder = temp && !temp->empty() ? path_from_utf8(*temp) : ctx.here();
    // Named after the image without its extension: `scan 1.png` becomes `scan 1_文字認識.txt`. Opening
    // the same image again replaces the file.
    const fs::path out =
        folder / path_from_utf8(path_to_utf8(path_from_utf8(path).stem()) + "_文字認識.txt");
    // CRLF must go first; replacing lone CRs first would turn each CRLF into two line breaks. With
    // only LF left, the step below can write CRLF without doubling a CR.
    std::string body = replace_all(replace_all(text, "\r\n", "\n"), "\r", "\n");
    std::string bytes = "\xEF\xBB\xBF# " + full + " を文字認識（誤読辞書を当てたもの）\r\n\r\n" +
                        replace_all(body, "\n", "\r\n") + "\r\n";
    write_file_atomic(out, bytes);
    const auto failure = start_editor_at(editor_exe(ctx, settings), path_to_utf8(out), line + 2, 1);
    return failure ? "開けません: " + failure->error : "";
  } catch (const std::exception& e) {
    return std::string("開けません: ") + e.what();
  }
}

}  // namespace

// Some names match by their beginning, so `SAKURA_old.EXE` still gets the sakura form. Others must
// match exactly: `code-insiders.exe` falls through to the last line and gets the path alone, which
// opens the file without a position.
std::vector<std::string> editor_goto_args(std::string_view editor, const std::string& path,
                                          std::int64_t line, std::int64_t col) {
  const std::string name = file_name_lower(editor);
  const std::string l = std::to_string(line > 0 ? line : 1);
  const std::string c = std::to_string(col > 0 ? col : 1);
  if (starts_with(name, "sakura")) return {"-Y=" + l, "-X=" + c, path};
  if (starts_with(name, "hidemaru")) return {"/j" + l + "," + c, path};
  if (name == "code.exe" || name == "code.cmd" || name == "code") {
    return {"-g", path + ":" + l + ":" + c};
  }
  if (starts_with(name, "notepad++")) return {"-n" + l, "-c" + c, path};
  // The editors of Linux desktops, by their documented options.
  if (name == "gedit" || name == "gnome-text-editor") return {"+" + l + ":" + c, path};
  if (name == "kate" || name == "kwrite") return {"--line", l, "--column", c, path};
  if (name == "mousepad") return {"--line=" + l, "--column=" + c, path};
  // This form carries the line only; the column is dropped.
  if (name == "xed" || name == "pluma") return {"+" + l, path};
  if (name == "vim" || name == "gvim" || name == "vi" || name == "nvim") {
    return {"+call cursor(" + l + "," + c + ")", path};
  }
  if (name == "nano") return {"+" + l + "," + c, path};
  return {path};
}

std::string grep_open(const AppContext& ctx, const json& hit, std::string_view how_asked,
                      const OcrImport& ocr) {
  std::string how(how_asked.empty() ? "auto" : how_asked);
  // From here on `how` is one of four values, and whatever no branch below takes goes to the
  // editor.
  if (how != "auto" && how != "default" && how != "ocrtext") how = "editor";
  const std::string path = expand(ctx, text_of(hit, "path"));
  const bool isdir = is_set(hit, "isdir");
  std::error_code ec;
  const fs::path native = path_from_utf8(path);
  // A folder counts as found only when the hit itself says it is one. The error code makes a
  // failed file system query count as not found instead of throwing.
  const bool found =
      !path.empty() && (fs::is_regular_file(native, ec) || (isdir && fs::is_directory(native, ec)));
  if (!found) return "ファイルが見つかりません: " + path;
  // Comes before any look at the kind of file, so a workbook hit opens here without going to its
  // cell.
  if (how == "default") return shell_open(path);

  const std::string lower = to_lower(path);
  const bool book = ends_with(lower, ".xlsx") || ends_with(lower, ".xlsm");
  const std::string sheet = text_of(hit, "sheet");
  if (how == "auto" && book && !sheet.empty()) {
    const std::string cell = text_of(hit, "cell");
    // Drops a sheet prefix, since the sheet is passed separately: `Data!B3` gives `B3`. The last
    // mark is used because a sheet name may contain one itself.
    const std::size_t bang = cell.rfind('!');
    excel_goto(path, sheet, bang == std::string::npos ? cell : cell.substr(bang + 1));
    // excel_goto reports nothing back, so the answer is "" whatever becomes of it.
    return "";
  }
  if (how == "ocrtext") return ocr_text_open(ctx, path, line_of(hit), ocr);
  // A workbook reaches this point under "auto" only when its hit names no sheet. Under "editor"
  // all these kinds skip the branch and go to the editor.
  if (how == "auto" && (book || ends_with(lower, ".pdf") || isdir || is_set(hit, "ocr"))) {
    return shell_open(path);
  }

  const auto failure =
      start_editor_at(editor_exe(ctx, read_ini(ctx).settings), path, line_of(hit), column_of(hit));
  return failure ? failure->message : "";
}

}  // namespace zelmo
