/*
 * Moves FAQ entries between the store and text. to_text and export_md both start from list_items,
 * so they cover what the query and category select; the first formats plain text, the second
 * embeds pictures and writes Markdown. import_md goes the other way: it parses the file, adopts
 * the pictures and then adds, rewrites or skips each question inside one transaction. Results are
 * JSON objects whose `ok` tells success from failure.
 */
#include "faq/faq_exchange.h"

#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "common/file_io.h"
#include "faq/faq_images.h"
#include "faq/faq_store.h"
#include "faq/faq_text.h"

namespace zelmo::faq {

json to_text(std::string_view q, std::string_view category) {
  const json list = list_items(q, category);
  std::string text = "FAQ（" + std::to_string(list["items"].size()) + "件）\n";
  int n = 0;
  for (const json& item : list["items"]) {
    // One entry becomes "1. question  ［category］" with the answer on the next line; the brackets
    // are left out when the category is empty.
    text += "\n" + std::to_string(++n) + ". " + item["question"].get<std::string>();
    const std::string cat = item["category"];
    if (!cat.empty()) text += "  ［" + cat + "］";
    const std::string answer = item["answer"];
    text += "\n" + (answer.empty() ? std::string("（回答はまだありません）") : answer) + "\n";
  }
  return {{"ok", true}, {"text", text}};
}

json import_md(const std::string& path, bool overwrite) {
  const std::filesystem::path file = path_from_utf8(path);
  std::optional<std::string> bytes;
  try {
    bytes = read_file(file);
    // Thrown only to reach the handler below, so that a missing file and a failed read give the
    // same kind of answer.
    if (!bytes) throw std::runtime_error("ファイルがありません: " + path);
  } catch (const std::exception& e) {
    return {{"ok", false}, {"message", std::string("読み込めません: ") + e.what()}};
  }
  std::vector<FaqEntry> entries = parse_md(decode_bytes(*bytes));
  const std::string md_folder = path_to_utf8(file.parent_path());
  const std::string images = path_to_utf8(image_base());
  for (FaqEntry& e : entries) e.answer = adopt_images(e.answer, md_folder, images);
  if (entries.empty())
    return {
        {"ok", false}, {"path", path}, {"message", "「## 」で始まる質問が見つかりませんでした"}};

  auto db = connect();
  // A table name cannot be a bound parameter in SQLite, so it is joined into the text; the values
  // are bound.
  const std::string table = table_identifier();
  SqliteTransaction tx(*db);
  SqliteStatement find = db->prepare("SELECT id FROM " + table + " WHERE question = ?1");
  SqliteStatement rewrite = db->prepare(
      "UPDATE " + table + " SET answer = ?1, category = ?2, updated_at = ?3 WHERE id = ?4");
  // The subquery runs for each insert, so new entries line up behind the existing ones in file
  // order: after a highest sort of 7 come 8, 9 and so on, and an empty table starts at 1. ?4 fills
  // both time columns.
  SqliteStatement insert =
      db->prepare("INSERT INTO " + table +
                  " (question, answer, category, sort, created_at, updated_at) VALUES"
                  " (?1, ?2, ?3, (SELECT COALESCE(MAX(sort), 0) + 1 FROM " +
                  table + "), ?4, ?4)");
  std::int64_t added = 0, updated = 0, skipped = 0;
  const std::string now = now_s();
  for (const FaqEntry& e : entries) {
    // The look-up sees rows added earlier in this loop. A question that occurs twice in the file
    // is therefore added once, then skipped, or rewritten when `overwrite` is set.
    find.bind(1, e.question);
    const bool found = find.step();
    const std::int64_t id = found ? find.integer(0) : 0;
    // The id must be read before this, as the reset gives up the current row.
    find.reset();
    if (found && !overwrite) {
      ++skipped;
    } else if (found) {
      // The entry keeps its sort position and creation time.
      rewrite.bind(1, e.answer).bind(2, e.category).bind(3, now).bind(4, id).run();
      rewrite.reset();
      ++updated;
    } else {
      insert.bind(1, e.question).bind(2, e.answer).bind(3, e.category).bind(4, now).run();
      insert.reset();
      ++added;
    }
  }
  tx.commit();
  log_line("取り込み: 追加" + std::to_string(added) + " 書き換え" + std::to_string(updated) +
           " 飛ばし" + std::to_string(skipped) + " （" + path + "）");
  std::string message = std::to_string(added) + "件を追加しました";
  if (updated) message += "／" + std::to_string(updated) + "件を書き換えました";
  if (skipped) message += "／" + std::to_string(skipped) + "件は同じ質問があるので飛ばしました";
  return {{"ok", true},         {"path", path},       {"added", added},
          {"updated", updated}, {"skipped", skipped}, {"message", message}};
}

json export_md(const std::string& path, std::string_view q, std::string_view category) {
  const json list = list_items(q, category);
  if (list["items"].empty()) return {{"ok", false}, {"message", "書き出す対象がありません"}};
  const std::string folder = path_to_utf8(image_base());
  std::vector<FaqEntry> entries;
  // The braces fill FaqEntry by position: question, category, answer.
  for (const json& item : list["items"])
    entries.push_back({item["question"], item["category"],
                       embed_images(item["answer"].get<std::string>(), folder)});
  // Nothing has been written up to here; an empty selection has already returned without touching
  // the target file.
  try {
    write_file_atomic(path_from_utf8(path), to_md(entries, "", app_name()));
  } catch (const std::exception& e) {
    return {{"ok", false}, {"message", std::string("書き出せません: ") + e.what()}};
  }
  const std::string count = std::to_string(entries.size());
  log_line("書き出し: " + count + "件 " + path);
  return {{"ok", true},
          {"path", path},
          {"count", entries.size()},
          {"message", count + "件を書き出しました"}};
}

}  // namespace zelmo::faq
