// Generates the content-search benchmark's corpus (see grep_corpus.h).
#include "grep_corpus.h"

#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/text.h"

namespace fs = std::filesystem;

namespace zelmo::bench {
namespace {

// make_corpus reuses any folder holding this name, so a change to the words, counts or rates below
// reaches existing corpora only if the name changes too.
constexpr const char* STAMP = ".corpus-v1";
constexpr int UTF8_FILES = 2000;
constexpr int UTF16_FILES = 300;
constexpr int BINARY_FILES = 100;
constexpr int SJIS_FILES = 600;

// Prints the text for the current errno, so callers must reach it with errno still set by the call
// that failed.
[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void write_all(const fs::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) die("open " + path.string());
  std::size_t done = 0;
  // write may take only part of the data, so the loop goes on from `done`. An interrupted call is
  // retried, while a result of 0 is fatal because retrying it might never end.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) die("write " + path.string());
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) die("close " + path.string());
}

// CP932 and not plain Shift_JIS, because WORDS has characters such as ① that only the Windows
// variant can encode. A character with no mapping ends the program.
std::string to_cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) die("iconv_open CP932");
  // The input size is room enough: ASCII stays one byte, and the three-byte UTF-8 characters used
  // here shrink to one or two.
  std::string out(utf8.size() + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<std::size_t>(-1)) die("iconv");
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}

// 見積 and 受注 occur here alone, but no entry contains 番号 or a hyphen, so in the text files the
// benchmark's patterns match only what line() plants.
const char* const WORDS[] = {
    "株式会社", "見積",       "請求書",   "納品",         "会議",
    "資料",     "担当者",     "確認",     "お願いします", "よろしくお願いいたします",
    "本日",     "明日",       "予定",     "変更",         "対応",
    "報告",     "売上",       "在庫",     "発注",         "受注",
    "顧客",     "東京",       "大阪",     "営業部",       "総務課",
    "経理",     "メール",     "ファイル", "保存",         "印刷",
    "契約",     "の",         "を",       "に",           "は",
    "が",       "と",         "で",       "、",           "。",
    "Excel",    "PDF",        "report",   "total",        "data",
    "file",     "update",     "invoice",  "2024年",       "3月",
    "15日",     "10:30",      "No.",      "ID",           "（",
    "）",       "「",         "」",       "ｶﾀｶﾅ",         "①",
    "ＡＢＣ",   "価格",       "数量",     "単価",         "合計",
    "税込",     "円",         "様",       "御中",         "第",
    "回",       "打ち合わせ", "議事録",   "次回",         "課題",
    "進捗",
};

// One line of office text, sometimes carrying a planted word.
std::string line(std::mt19937& rng) {
  std::uniform_int_distribution<int> count(3, 16);
  std::uniform_int_distribution<std::size_t> word(0, std::size(WORDS) - 1);
  std::uniform_int_distribution<int> per(0, 99999);
  std::string s;
  const int n = count(rng);
  for (int i = 0; i < n; ++i) {
    s += WORDS[word(rng)];
    if (i % 4 == 3) s += ' ';
    if (i == n / 2) s += std::to_string(per(rng));
  }
  // One roll out of 100000 decides the planting, and the three ranges do not overlap, so a line
  // carries at most one planted word. They take 40, 30 and 35 lines in 100000.
  const int roll = per(rng);
  if (roll < 40) s += "　見積番号：" + std::to_string(roll * 7919 % 100000);
  if (roll >= 100 && roll < 130) {
    static const char* forms[] = {"Invoice-Total", "INVOICE-TOTAL", "invoice-total",
                                  "Invoice-total"};
    s += std::string(" ") + forms[roll % 4] + " " + std::to_string(roll);
  }
  if (roll >= 200 && roll < 235) {
    char code[32];
    // Over this range roll * 31 always has four digits, as the regular expression needs: a roll of
    // 200 gives 受注6200-SW.
    std::snprintf(code, sizeof code, "受注%04d-%c%c", roll * 31 % 10000, 'A' + roll % 26,
                  'A' + roll * 7 % 26);
    s += code;
  }
  return s;
}

// The size is checked between lines, so the result ends with a whole line and may exceed `bytes`
// by part of one. It counts UTF-8 bytes, before any conversion.
std::string text_body(std::mt19937& rng, std::size_t bytes, const char* eol) {
  std::string s;
  while (s.size() < bytes) {
    s += line(rng);
    s += eol;
  }
  return s;
}

std::size_t file_size(std::mt19937& rng) {
  // Mostly small files, a few large ones: about 100 KiB on average.
  std::exponential_distribution<double> size(1.0 / 90000.0);
  return 2000 + static_cast<std::size_t>(std::min(size(rng), 2.0e6));
}

// 7 and 13 have no common factor, so the files spread over 91 folders before the pattern repeats:
// files 0 and 91 share one.
fs::path nested(const fs::path& base, int i) {
  const fs::path dir = base / ("部署" + std::to_string(i % 7)) / ("d" + std::to_string(i % 13));
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    errno = ec.value();
    die("mkdir " + dir.string());
  }
  return dir;
}

}  // namespace

void make_corpus(const fs::path& root) {
  if (fs::exists(root / STAMP)) return;
  std::printf("creating the corpus in %s ...\n", root.c_str());
  std::error_code ec;
  // Clears everything under root, so an interrupted or older corpus leaves no stray files to be
  // searched.
  fs::remove_all(root, ec);
  // A fixed seed makes runs repeatable with the same standard library. All the loops draw from
  // this one generator, so reordering them or adding a draw changes every later file.
  std::mt19937 rng(20240315);
  const fs::path utf = root / "utf";
  const fs::path sjis = root / "sjis";
  static const char* exts[] = {".txt", ".csv", ".log", ".md"};
  for (int i = 0; i < UTF8_FILES; ++i) {
    // Line ending and extension go together: .txt and .log files get CR LF, .csv and .md files get
    // LF.
    const char* eol = i % 2 == 0 ? "\r\n" : "\n";
    write_all(nested(utf, i) / ("memo_" + std::to_string(i) + exts[i % 4]),
              text_body(rng, file_size(rng), eol));
  }
  for (int i = 0; i < UTF16_FILES; ++i) {
    const std::u16string wide = to_utf16(text_body(rng, file_size(rng) / 2, "\r\n"));
    // The mark FF FE announces little-endian order, so the low byte of each unit goes first: 見
    // (U+898B) is written as 8B 89.
    std::string bytes = "\xFF\xFE";
    for (const char16_t u : wide) {
      bytes += static_cast<char>(u & 0xFF);
      bytes += static_cast<char>(u >> 8);
    }
    write_all(nested(utf, i) / ("utf16_" + std::to_string(i) + ".txt"), bytes);
  }
  for (int i = 0; i < BINARY_FILES; ++i) {
    std::string bytes(file_size(rng), '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : bytes) c = static_cast<char>(byte(rng));
    write_all(nested(utf, i) / ("export_" + std::to_string(i) + ".txt"), bytes);
  }
  // These get a folder of their own because rg is told one encoding for its whole run.
  for (int i = 0; i < SJIS_FILES; ++i) {
    write_all(nested(sjis, i) / ("sjis_" + std::to_string(i) + ".txt"),
              to_cp932(text_body(rng, file_size(rng), "\r\n")));
  }
  // Written last, so a run that stops halfway leaves no stamp and the next one starts over.
  write_all(root / STAMP, "");
}

}  // namespace zelmo::bench
