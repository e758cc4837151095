#include "installer/pending.h"

#include <chrono>
#include <system_error>

#include "common/file_io.h"
#include "common/lines.h"
#include "common/text.h"
#include "installer/installer_names.h"
#include "installer/installer_settings.h"

namespace zelmo::installer {

namespace fs = std::filesystem;

namespace {

constexpr size_t PENDING_MAX = 20;

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

std::vector<std::string> parse_pending(std::string_view text) {
  std::vector<std::string> out;
  for (const std::string& line : split_lines(strip_bom(text))) {
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    out.push_back(std::move(t));
  }
  return out;
}

std::string pending_text(const std::vector<std::string>& folders) {
  std::string out =
      "# このインストーラが、次に起動したときに片づける一時フォルダの控えです。\n"
      "# 消しても構いません（そのときは、残ったフォルダを手で消してください）。\n";
  for (const std::string& f : folders) out += f + "\n";
  return out;
}

int sweep_temp(const fs::path& unpack_dir, double min_age_minutes) {
  if (unpack_dir.empty()) return 0;
  const fs::path list = unpack_dir.parent_path() / path_from_utf8(PENDING_NAME);
  std::vector<std::string> entries;
  try {
    if (std::optional<std::string> text = read_file(list)) entries = parse_pending(*text);
  } catch (const FileError&) {
    // An unreadable list is an empty one.
  }
  if (entries.size() > PENDING_MAX)
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(PENDING_MAX));

  const std::string own = folder_key(path_to_utf8(unpack_dir));
  const auto now = fs::file_time_type::clock::now();
  const auto min_age = std::chrono::duration_cast<fs::file_time_type::duration>(
      std::chrono::duration<double, std::ratio<60>>(min_age_minutes));
  std::vector<std::string> kept;
  int removed = 0;
  const std::string parent = folder_key(path_to_utf8(unpack_dir.parent_path()));
  for (const std::string& entry : entries) {
    if (folder_key(entry) == own) continue;
    const fs::path folder = path_from_utf8(entry);
    // Only unpack folders of the installer beside this run's own are ever
    // removed, whatever else a changed list may name.
    if (folder_key(path_to_utf8(folder.parent_path())) != parent ||
        !starts_with(path_to_utf8(folder.filename()), UNPACK_PREFIX))
      continue;
    if (!is_folder(folder)) continue;
    std::error_code ec;
    const auto changed = fs::last_write_time(folder, ec);
    if (ec || now - changed < min_age) {
      kept.push_back(entry);
      continue;
    }
    fs::path old = folder;
    old += ".old";
    fs::remove_all(old, ec);
    // A folder that something still uses cannot be moved on Windows, so only
    // folders that nobody holds get past this.
    fs::rename(folder, old, ec);
    if (ec) {
      kept.push_back(entry);
      continue;
    }
    fs::remove_all(old, ec);
    std::error_code exists_ec;
    if (fs::exists(old, exists_ec))
      kept.push_back(path_to_utf8(old));
    else
      ++removed;
  }
  kept.push_back(path_to_utf8(unpack_dir));
  try {
    write_file_atomic(list, pending_text(kept));
  } catch (const FileError&) {
    // The next run simply finds less to clean up.
  }
  return removed;
}

}  // namespace zelmo::installer
