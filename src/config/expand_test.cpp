// Path expansion: quotes, "~", variables, and the redirection of the standard
// Desktop / Documents / Downloads locations to their real places.
#include "config/expand.h"

#include <gtest/gtest.h>

#include <map>

#include "config/known_folder.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

// Answers from a fixed table of known folders.
auto lookup(const std::map<std::string, std::string>& table) {
  // The table is captured by reference, so it has to outlive the ExpandEnv that holds this lambda;
  // the tests declare it first.
  return [&table](std::string_view name) {
    auto it = table.find(std::string(name));
    return it == table.end() ? std::string() : it->second;
  };
}

TEST(ExpandWith, WindowsRedirectionOfKnownFolders) {
  std::map<std::string, std::string> known = {
      {"Desktop", "C:\\Users\\name\\Desktop"},  // not redirected
      {"Documents", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント"},
      {"Downloads", ""},  // the system had no answer
  };
  ScopedEnv profile_var("ZELMO_T_PROFILE", std::string("C:\\Users\\name"));
  ExpandEnv env{PathStyle::windows, "C:\\Users\\name", lookup(known)};
  // A profile in other case or with "/" still redirects, as both sides are compared by key, while
  // DocumentsOld shares just a prefix and stays. Desktop answers its standard place and Downloads
  // answers "", and both leave the path as written. The quoted case also loses the separator that
  // stood before its closing quote.
  const std::pair<const char*, const char*> cases[] = {
      {"%ZELMO_T_PROFILE%\\Documents\\報告",
       "C:\\Users\\name\\OneDrive - 会社\\ドキュメント\\報告"},
      {"%zelmo_t_profile%\\documents", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント"},
      {"C:\\Users\\name\\Documents", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント"},
      {"c:/users/NAME/Documents/", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント"},
      {"\"C:\\Users\\name\\Documents\\a\\\"", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント\\a"},
      {"C:\\Users\\name\\DocumentsOld", "C:\\Users\\name\\DocumentsOld"},
      {"C:\\Users\\name\\Desktop\\x", "C:\\Users\\name\\Desktop\\x"},
      {"C:\\Users\\name\\Downloads\\x", "C:\\Users\\name\\Downloads\\x"},
      {"~\\Documents\\y", "C:\\Users\\name\\OneDrive - 会社\\ドキュメント\\y"},
      {"~", "C:\\Users\\name"},
      {"~other\\x", "~other\\x"},
      {"  \"D:\\共有\"  ", "D:\\共有"},
      {"%NO_SUCH_ZELMO_VAR%\\x", "%NO_SUCH_ZELMO_VAR%\\x"},
      {"", ""},
  };
  for (auto [in, want] : cases) EXPECT_EQ(expand_with(in, env), want) << in;
}

// An empty profile switches off both uses of it: "~" has nothing to stand for and no standard
// location can be built, so the Documents entry in the table is not consulted.
TEST(ExpandWith, NoProfileMeansNoRedirection) {
  std::map<std::string, std::string> known = {{"Documents", "D:\\Docs"}};
  ExpandEnv env{PathStyle::windows, "", lookup(known)};
  EXPECT_EQ(expand_with("C:\\Users\\name\\Documents", env), "C:\\Users\\name\\Documents");
  EXPECT_EQ(expand_with("~\\x", env), "~\\x");
}

TEST(ExpandVariables, AllThreeFormsIgnoringCase) {
  ScopedEnv v("ZELMO_T_VAR", std::string("/v"));
  // The last six entries must come back unchanged. In "$ZELMO_T_VARx/a" the name runs on through
  // the x and so is a different, unset variable; the others have an empty name, no name or no
  // closing sign.
  const std::pair<const char*, const char*> cases[] = {
      {"%ZELMO_T_VAR%/a", "/v/a"},
      {"%zelmo_t_var%/a", "/v/a"},
      {"$ZELMO_T_VAR/a", "/v/a"},
      {"${Zelmo_T_Var}/a", "/v/a"},
      {"$ZELMO_T_VARx/a", "$ZELMO_T_VARx/a"},
      {"100%", "100%"},
      {"a%%b", "a%%b"},
      {"$", "$"},
      {"${}", "${}"},
      {"%ZELMO_T_VAR", "%ZELMO_T_VAR"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(expand_variables(in), want) << in;
}

TEST(ChooseKnownFolder, RegisteredMustExistAndDiffer) {
  TempDir d;
  fs::create_directories(d / "real");
  const std::string real = (d / "real").string();
  const std::string standard = (d / "Documents").string();
  struct Case {
    KnownFolderProbe probe;
    std::string want;
  };
  // The answer is the registered path, exactly as given, when it exists and is not the standard
  // place; otherwise it is the first string, even when that is empty.
  const Case cases[] = {
      {{"sys", "", real}, real},
      {{"sys", "", real + "/"}, real + "/"},
      {{"sys", "", (d / "missing").string()}, "sys"},
      {{"sys", "", standard}, "sys"},
      {{"", "failed", ""}, ""},
  };
  // Documents has to exist before the loop, so that the standard path is turned down for being the
  // same and not for being missing.
  fs::create_directories(d / "Documents");
  for (const Case& c : cases)
    EXPECT_EQ(choose_known_folder(c.probe, standard, PathStyle::posix), c.want)
        << c.probe.registered;
}

}  // namespace
}  // namespace zelmo
