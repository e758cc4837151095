// Image text through a recognition component that answers chosen texts (the
// platform engine's own tests cover real recognition): what is recognised and
// when, what the cache file then holds, the availability check, time limits,
// and the misread dictionary applied on every read but never stored.
#include "ocr/grep_ocr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>

#include "common/file_io.h"
#include "common/paths.h"
#include "common/text.h"
#include "files/file_times.h"
#include "ocr/ocr_cache.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempDir;
using testing::write_bytes;

// A whole number of seconds. The fixture adds 0.7 s to one image's time, so the cache tests also
// show that the fraction is cut off.
constexpr std::int64_t STAMP_SEC = 1700000000;

// A recognition component with chosen answers. It outlives the test's objects
// through the shared state, as an abandoned recognition may.
struct FakeEngine {
  // Everything the component's functions touch lives here, behind a shared pointer. A test can
  // therefore change an answer after its GrepOcr was built, and a call still running when the test
  // ends keeps valid memory.
  struct State {
    std::mutex m;
    std::map<std::string, std::string> texts;  // by file name
    int available_calls = 0;
    int recognitions = 0;
    std::vector<double> scales;
    bool available = true;
    std::string reason = "この PC の Windows には、認識できる言語が入っていません。";
    bool reason_fails = false;
    std::string available_fails;  // non-empty: available throws this
    std::string recognition_fails;
    bool scale_fails = false;
    double scale = 1.0;
    // A default-constructed shared_future is not valid, so calls pass straight through until
    // hang() puts a real one here.
    std::shared_future<void> hold;  // valid: calls wait for it
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  std::shared_ptr<std::promise<void>> release;

  // Makes every later call wait until the test ends.
  void hang() {
    release = std::make_shared<std::promise<void>>();
    state->hold = release->get_future().share();
  }
  // Fulfils the promise so that the held calls can return. In Fixture the engine is declared after
  // the two folders, so it is destroyed, and the calls released, before those folders go.
  ~FakeEngine() {
    if (release) release->set_value();
  }

  OcrImport import() const {
    // The lambdas below capture this copy of the pointer and not the FakeEngine itself, which may
    // be gone while a call is still waiting.
    auto s = state;
    return [s]() -> std::optional<OcrComponent> {
      OcrComponent c;
      c.available = [s] {
        std::shared_future<void> hold;
        {
          // The lock covers only the counting and the copy of `hold`. Waiting with it held would
          // block recognitions() and the other calls for as long as the engine hangs.
          std::lock_guard lock(s->m);
          ++s->available_calls;
          if (!s->available_fails.empty()) throw std::runtime_error(s->available_fails);
          hold = s->hold;
        }
        if (hold.valid()) hold.wait();
        return s->available;
      };
      c.unavailable_reason = [s] {
        if (s->reason_fails) throw std::runtime_error("reason");
        return s->reason;
      };
      c.image_scale = [s] {
        if (s->scale_fails) throw std::runtime_error("ini");
        return s->scale;
      };
      c.image_to_text = [s](const std::string& path, const std::string& tag, double scale) {
        std::shared_future<void> hold;
        std::string text;
        {
          std::lock_guard lock(s->m);
          // The cache must leave the choice of language to the component, which takes an empty tag
          // as Japanese.
          EXPECT_EQ(tag, "");
          s->scales.push_back(scale);
          if (!s->recognition_fails.empty()) throw std::runtime_error(s->recognition_fails);
          hold = s->hold;
          // Looked up by file name alone, so each spelling of the folder gets the same answer. A
          // name that is not listed reads as empty text.
          text = s->texts[path_to_utf8(path_from_utf8(path).filename())];
          // Reached only when no failure was thrown, so a failing recognition records its scale
          // but is not counted.
          ++s->recognitions;
        }
        if (hold.valid()) hold.wait();
        return text;
      };
      return c;
    };
  }
  int recognitions() const {
    std::lock_guard lock(state->m);
    return state->recognitions;
  }
};

struct Fixture {
  TempDir here;
  TempDir images;
  // GrepOcr keeps a reference to this context, so the fixture has to outlive each object made from
  // it.
  AppContext ctx{here.path()};
  FakeEngine engine;
  fs::path image = images / "Scan 1.png";
  fs::path other = images / "見積 2.png";

  Fixture() {
    // Both contents are 11 bytes long, so the two cache entries have the same size and the key has
    // to tell them apart.
    write_bytes(image, "picture one");
    write_bytes(other, "picture two");
    stamp(image, STAMP_SEC * 1'000'000'000 + 700'000'000);
    stamp(other, STAMP_SEC * 1'000'000'000);
    // The spaces at both ends and the last line break show the trimming. The first line holds
    // look-alike characters, which the dictionary tests correct and the cache must keep.
    engine.state->texts = {{"Scan 1.png", "  デ一タ入カ\n合計 100  \n"}, {"見積 2.png", "見積書"}};
  }
  // Returns void because a failing ASSERT_TRUE leaves its function with a plain return.
  static void stamp(const fs::path& file, std::int64_t ns) {
    std::error_code ec;
    ASSERT_TRUE(set_modification_time(file, FileTime{ns}, ec)) << ec.message();
  }
  // Each call gives a new object with its own cache, dictionary and count over the same engine
  // state, which is how the tests play a second search.
  GrepOcr grep_ocr(Settings cfg = {}) const {
    return GrepOcr(ctx, std::move(cfg), engine.import());
  }
  fs::path cache_file() const { return here / "grep_ocr_cache.json"; }
  std::string key(const fs::path& file) const { return *ocr_cache_key_of(path_to_utf8(file)); }
  std::string log() const {
    std::optional<std::string> bytes = read_file(here / "zelmo_app.log");
    return bytes ? *bytes : std::string();
  }
};

TEST(GrepOcrRecognition, RecognisedOnceThenServedFromTheCacheFile) {
  Fixture f;
  const std::string path = path_to_utf8(f.image);
  {
    GrepOcr ocr = f.grep_ocr();
    EXPECT_FALSE(ocr.has_cache(path));
    EXPECT_EQ(ocr.raw_text(path), "デ一タ入カ\n合計 100");
    EXPECT_TRUE(ocr.has_cache(path));
    EXPECT_EQ(ocr.raw_text(path), "デ一タ入カ\n合計 100");
    EXPECT_EQ(ocr.raw_text(path_to_utf8(f.other)), "見積書");
    // Two images were read for three calls of raw_text, since the repeated one was answered from
    // memory.
    EXPECT_EQ(ocr.new_count(), 2);
    // Recognition changes only the cache in memory; the file appears with save().
    EXPECT_FALSE(fs::exists(f.cache_file()));
    ocr.save();
  }
  EXPECT_EQ(f.engine.recognitions(), 2);
  // Keys as the system compares paths, whole seconds, trimmed text before
  // any correction, in the order recognised.
  EXPECT_EQ(
      read_bytes(f.cache_file()),
      ocr_cache_dump(
          {{f.key(f.image), {{"size", 11}, {"mtime", STAMP_SEC}, {"text", "デ一タ入カ\n合計 100"}}},
           {f.key(f.other), {{"size", 11}, {"mtime", STAMP_SEC}, {"text", "見積書"}}}}));
  EXPECT_FALSE(fs::exists(f.here / "grep_ocr_cache.json.new"));

  GrepOcr again = f.grep_ocr();
  EXPECT_EQ(again.raw_text(path), "デ一タ入カ\n合計 100");
  EXPECT_EQ(again.new_count(), 0);
  // Still the two recognitions of the first object, so the second one took its text from the file.
  EXPECT_EQ(f.engine.recognitions(), 2);
  // Nothing new: the file is not written again.
  fs::remove(f.cache_file());
  again.save();
  EXPECT_FALSE(fs::exists(f.cache_file()));
}

TEST(GrepOcrRecognition, TouchedImageIsRecognisedAgainInItsOldPlace) {
  Fixture f;
  {
    GrepOcr ocr = f.grep_ocr();
    ocr.raw_text(path_to_utf8(f.image));
    ocr.raw_text(path_to_utf8(f.other));
    ocr.save();
  }
  // The step has to be at least a whole second to make the entry stale, because fractions are cut
  // off and the size stays at 11 bytes.
  Fixture::stamp(f.image, (STAMP_SEC + 60) * 1'000'000'000);
  f.engine.state->texts["Scan 1.png"] = "新しい";
  GrepOcr ocr = f.grep_ocr();
  EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image)));
  EXPECT_TRUE(ocr.has_cache(path_to_utf8(f.other)));
  EXPECT_EQ(ocr.raw_text(path_to_utf8(f.image)), "新しい");
  EXPECT_EQ(ocr.new_count(), 1);
  ocr.save();
  // Two images in the first round and only the touched one in the second make three.
  EXPECT_EQ(f.engine.recognitions(), 3);
  EXPECT_EQ(read_bytes(f.cache_file()),
            ocr_cache_dump(
                {{f.key(f.image), {{"size", 11}, {"mtime", STAMP_SEC + 60}, {"text", "新しい"}}},
                 {f.key(f.other), {{"size", 11}, {"mtime", STAMP_SEC}, {"text", "見積書"}}}}));
}

TEST(GrepOcrRecognition, SameImageByAnotherWayOfWritingItsPath) {
  Fixture f;
  // The folder has to exist, because a POSIX system looks up "sub" before it follows the ".."
  // behind it.
  fs::create_directory(f.images / "sub");
  GrepOcr ocr = f.grep_ocr();
  ocr.raw_text(path_to_utf8(f.images.path()) + "/sub/../Scan 1.png");
  std::vector<std::string> ways = {path_to_utf8(f.image),
                                   path_to_utf8(f.images.path()) + "/./Scan 1.png"};
  // Only the Windows style ignores letter case and the kind of separator. Elsewhere the lower-case
  // path names a different file.
  if (NATIVE_PATH_STYLE == PathStyle::windows) {
    ways.push_back(to_lower(path_to_utf8(f.image)));
    ways.push_back(replace_all(path_to_utf8(f.image), "\\", "/"));
  }
  for (const std::string& way : ways) {
    EXPECT_TRUE(ocr.has_cache(way)) << way;
    EXPECT_EQ(ocr.raw_text(way), "デ一タ入カ\n合計 100") << way;
  }
  EXPECT_EQ(f.engine.recognitions(), 1);
}

TEST(GrepOcrRecognition, ScaleFromTheComponentAndTheLogLine) {
  struct Case {
    double scale;
    bool fails;
    double want;
  };
  // In the last row the component would answer 3.0 but throws instead, and recognition goes on at
  // 1.0.
  const Case cases[] = {{2.5, false, 2.5}, {1.0, false, 1.0}, {3.0, true, 1.0}};
  for (const Case& c : cases) {
    Fixture f;
    f.engine.state->scale = c.scale;
    f.engine.state->scale_fails = c.fails;
    GrepOcr ocr = f.grep_ocr();
    ocr.raw_text(path_to_utf8(f.other));
    EXPECT_EQ(f.engine.state->scales, std::vector<double>{c.want});
    // The log counts characters, not bytes: the three characters of this text take nine bytes in
    // UTF-8.
    EXPECT_TRUE(std::regex_search(
        f.log(), std::regex("\\[ocr\\] 見積 2\\.png（3 文字／[0-9]+\\.[0-9] 秒）")))
        << f.log();
  }
}

TEST(GrepOcrRecognition, FailuresCacheNothing) {
  Fixture f;
  f.engine.state->recognition_fails = "画像を切り分けられませんでした。";
  GrepOcr ocr = f.grep_ocr();
  try {
    ocr.raw_text(path_to_utf8(f.image));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "画像を切り分けられませんでした。");
  }
  EXPECT_THROW(ocr.raw_text(path_to_utf8(f.images / "missing.png")), std::runtime_error);
  EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image)));
  EXPECT_EQ(ocr.new_count(), 0);
  // The failed attempts added no entry, so there is nothing to write and no file appears.
  ocr.save();
  EXPECT_FALSE(fs::exists(f.cache_file()));
}

TEST(GrepOcrRecognition, OverTheTimeLimitIsAbandonedAndNotCached) {
  Fixture f;
  Settings cfg;
  cfg.ocr_timeout_sec = 1;
  GrepOcr ocr = f.grep_ocr(cfg);
  // The check has to be done before the engine hangs. `available` waits on the same future, so a
  // later check would run into its own limit and the recognition would never start.
  ASSERT_TRUE(ocr.check());
  f.engine.hang();
  try {
    ocr.raw_text(path_to_utf8(f.image));
    ADD_FAILURE() << "no time-out";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "文字認識が終わりませんでした（1 秒待ちました）");
  }
  EXPECT_FALSE(ocr.has_cache(path_to_utf8(f.image)));
  EXPECT_EQ(ocr.new_count(), 0);
}

TEST(GrepOcrRecognition, CacheFileThatCannotBeWrittenIsKeptForTheNextSave) {
  Fixture f;
  GrepOcr ocr = f.grep_ocr();
  ocr.raw_text(path_to_utf8(f.other));
  // A folder with the temporary file's name makes the write fail before the real cache file is
  // touched.
  fs::create_directory(f.here / "grep_ocr_cache.json.new");
  ocr.save();
  EXPECT_FALSE(fs::exists(f.cache_file()));
  EXPECT_NE(f.log().find("[ocr] 控えを書けません: "), std::string::npos) << f.log();
  fs::remove(f.here / "grep_ocr_cache.json.new");
  // No image was read in between, so this save writes only because the failed one left the cache
  // marked as changed.
  ocr.save();
  EXPECT_EQ(ocr_cache_load(f.cache_file()).size(), 1u);
}

TEST(GrepOcrAvailability, FoundOutOnceWithTheReason) {
  struct Case {
    const char* what;
    bool available;
    std::string available_fails;
    bool reason_fails;
    bool ready;
    std::string why;
  };
  const std::string reason = FakeEngine::State().reason;
  // When the check throws, its message becomes the reason. When asking for the reason throws, the
  // reason stays empty and the answer is still no.
  const Case cases[] = {
      {"available", true, "", false, true, ""},
      {"not available", false, "", false, false, reason},
      {"not available, no reason", false, "", true, false, ""},
      {"check fails", true, "RPC_E_CHANGED_MODE", false, false, "RPC_E_CHANGED_MODE"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.engine.state->available = c.available;
    f.engine.state->available_fails = c.available_fails;
    f.engine.state->reason_fails = c.reason_fails;
    GrepOcr ocr = f.grep_ocr();
    EXPECT_EQ(ocr.check(), c.ready) << c.what;
    EXPECT_EQ(ocr.check(), c.ready) << c.what;
    EXPECT_EQ(ocr.why(), c.why) << c.what;
    // The second check() has to answer from the stored result, without asking the component again.
    EXPECT_EQ(f.engine.state->available_calls, 1) << c.what;
    if (!c.ready) {
      try {
        ocr.raw_text(path_to_utf8(f.image));
        ADD_FAILURE() << c.what;
      } catch (const std::runtime_error& e) {
        // The caller gets the fixed text here, while the particular reason is found in why().
        // Comparing with a string_view compares the characters, not the pointers.
        EXPECT_EQ(e.what(), OCR_UNAVAILABLE) << c.what;
      }
    }
  }
}

TEST(GrepOcrAvailability, CheckOverItsLimit) {
  Fixture f;
  f.engine.hang();
  // A limit of 0.05 s replaces the usual 60 s, so the hanging check ends quickly, and the message
  // has to show the fraction.
  GrepOcr ocr(f.ctx, Settings{}, f.engine.import(), 0.05);
  EXPECT_FALSE(ocr.check());
  EXPECT_EQ(ocr.why(), "文字認識の確認が終わりませんでした（0.05 秒待ちました）");
}

TEST(GrepOcrAvailability, ComponentThatCannotBeLoaded) {
  Fixture f;
  GrepOcr ocr(f.ctx, Settings{}, []() -> std::optional<OcrComponent> {
    throw std::runtime_error("tessdata がありません");
  });
  EXPECT_FALSE(ocr.check());
  // The reason names only the component; the text that was thrown goes to the log.
  EXPECT_EQ(ocr.why(), "zelmo_ocr が見つからない");
  EXPECT_NE(f.log().find("[ocr] zelmo_ocr を読み込めません: tessdata がありません"),
            std::string::npos)
      << f.log();
}

TEST(GrepOcrDictionary, AppliedOnEveryReadNeverStored) {
  Fixture f;
  write_bytes(f.here / "ocr_fix.csv", "誤読,正しい\nデ一タ,データ\n");
  const std::string path = path_to_utf8(f.image);
  {
    GrepOcr ocr = f.grep_ocr();
    EXPECT_EQ(ocr.text(path), "データ入カ\n合計 100");
    EXPECT_EQ(ocr.raw_text(path), "デ一タ入カ\n合計 100");
    // Rows edited during a search apply from the next one.
    write_bytes(f.here / "ocr_fix.csv", "デ一タ,データ\n入カ,入力\n");
    // The new row for the second word has no effect yet, because this object read the dictionary
    // at its first text() call.
    EXPECT_EQ(ocr.text(path), "データ入カ\n合計 100");
    ocr.save();
  }
  EXPECT_NE(read_bytes(f.cache_file()).find("デ一タ入カ"), std::string::npos);
  GrepOcr next = f.grep_ocr();
  // The cached text is the uncorrected one, so the new rows apply to it without another
  // recognition, and the count below stays at 1.
  EXPECT_EQ(next.text(path), "データ入力\n合計 100");
  EXPECT_EQ(f.engine.recognitions(), 1);
}

TEST(GrepOcrDictionary, UnreadableDictionaryLeavesTheTextUncorrected) {
  Fixture f;
  // The quote is opened and never closed, which makes the dictionary unreadable as a whole.
  write_bytes(f.here / "ocr_fix.csv", "デ一タ,\"データ\n");
  GrepOcr ocr = f.grep_ocr();
  EXPECT_EQ(ocr.text(path_to_utf8(f.other)), "見積書");
  EXPECT_EQ(ocr.fixes(), OcrFixes{});
  EXPECT_NE(f.log().find("[ocr] 誤読辞書を読めません: "), std::string::npos) << f.log();
}

}  // namespace
}  // namespace zelmo
