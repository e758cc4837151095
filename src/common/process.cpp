/*
 * Turns a command line into arguments, and arguments back into a Windows command line, as pure
 * string work that starts no process. Both splitters scan once from left to right, building the
 * current argument in a buffer and keeping a flag that says whether an argument has begun. That
 * flag, not the buffer's length, decides what is stored, so a quoted empty argument survives. The
 * quoting half is built to be undone by the Windows splitter.
 */
#include "common/process.h"

namespace zelmo {
namespace {

std::vector<std::string> split_windows(std::string_view line) {
  std::vector<std::string> args;
  std::string cur;
  bool in_token = false;
  bool in_quotes = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (!in_quotes && (c == ' ' || c == '\t')) {
      if (in_token) args.push_back(std::move(cur));
      // The move leaves the buffer in an unspecified state, so it is cleared before the next
      // argument.
      cur.clear();
      in_token = false;
      ++i;
      continue;
    }
    in_token = true;
    if (c == '\\') {
      size_t n = 0;
      while (i < line.size() && line[i] == '\\') ++n, ++i;
      if (i < line.size() && line[i] == '"') {
        cur.append(n / 2, '\\');
        // Three backslashes and a quote, n = 3, give one backslash and a literal quote.
        if (n % 2 == 1) {
          cur.push_back('"');
          ++i;
        }
        // With an even count the quote keeps its meaning and is read next.
      } else {
        cur.append(n, '\\');
      }
      continue;
    }
    if (c == '"') {
      if (in_quotes && i + 1 < line.size() && line[i + 1] == '"') {
        cur.push_back('"');
        i += 2;
        continue;
      }
      in_quotes = !in_quotes;
      ++i;
      continue;
    }
    cur.push_back(c);
    ++i;
  }
  if (in_token) args.push_back(std::move(cur));
  return args;
}

bool posix_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::vector<std::string> split_posix(std::string_view line) {
  std::vector<std::string> args;
  std::string cur;
  bool in_token = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (posix_blank(c)) {
      if (in_token) args.push_back(std::move(cur));
      cur.clear();
      in_token = false;
      ++i;
      continue;
    }
    if (c == '\\') {
      // The flag stays untouched here, so a continuation between blanks adds no empty argument.
      if (i + 1 < line.size() && line[i + 1] == '\n') {  // line continuation
        i += 2;
        continue;
      }
      in_token = true;
      if (i + 1 < line.size()) {
        cur.push_back(line[i + 1]);
        i += 2;
      } else {
        cur.push_back('\\');
        ++i;
      }
      continue;
    }
    in_token = true;
    if (c == '\'') {
      size_t close = line.find('\'', i + 1);
      // An open quote runs to the end of the line; i then becomes size + 1, which still ends the
      // loop.
      if (close == std::string_view::npos) close = line.size();
      cur.append(line.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    if (c == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          const char n = line[i + 1];
          if (n == '"' || n == '\\' || n == '$' || n == '`') {
            cur.push_back(n);
            i += 2;
            continue;
          }
          if (n == '\n') {
            i += 2;
            continue;
          }
        }
        // A backslash before any other character is kept, as in "back\slash".
        cur.push_back(line[i]);
        ++i;
      }
      ++i;  // the closing quote (or the end of an unterminated one)
      continue;
    }
    cur.push_back(c);
    ++i;
  }
  if (in_token) args.push_back(std::move(cur));
  return args;
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view line, PathStyle style) {
  return style == PathStyle::windows ? split_windows(line) : split_posix(line);
}

std::string quote_windows_arg(std::string_view arg) {
  // An empty argument must get quotes, or it would vanish between the blanks.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos)
    return std::string(arg);
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      // Whether a run is doubled depends on what follows it, so it is only counted here.
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Every backslash before a quote is doubled, and the quote escaped.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  // Backslashes before the closing quote must not escape it.
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string windows_command_line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& a : args) {
    // Even an empty argument is written as two quotes, so an empty line means the first argument.
    if (!line.empty()) line.push_back(' ');
    line += quote_windows_arg(a);
  }
  return line;
}

}  // namespace zelmo
