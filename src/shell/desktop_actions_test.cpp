/*
 * Checks how desktop entries become menu entries: matching by type, name and count, then whole
 * service menus and file-manager actions, then the search through the data folders. Most tests are
 * tables that parse definition text with KeyFile::parse and compare what it offers for the fixed
 * items below; the last one writes real definition files, to show which folder wins and in what
 * order entries come. The items bring their type and folder flag along, so nothing has to exist at
 * their paths. Types are related through is_a, which keeps the results free of the machine's own
 * type database.
 */
#include "shell/desktop_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace zelmo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_bytes;

const ActionItem TEXT{"/d/memo.txt", "text/plain", false};
// Not text/plain by name but a kind of it under is_a, so it separates a match by relation from a
// match by equal text.
const ActionItem C_SOURCE{"/d/main.c", "text/x-csrc", false};
// The upper-case extension lets the name patterns below tell matching with case from matching
// without.
const ActionItem PNG{"/d/Photo.PNG", "image/png", false};
const ActionItem FOLDER{"/d/sub", "inode/directory", true};

// The one kind relation the cases need, as the desktop's type database has it.
bool is_a(std::string_view type, std::string_view super) {
  // Gives false for two equal types, so type_matches has to accept an exact match such as
  // image/png by itself. It also holds in one direction: C source is text, but text is not C
  // source.
  return type == "text/x-csrc" && super == "text/plain";
}

TEST(TypeMatches, FollowsTheDesktopsTypePatterns) {
  struct Case {
    std::string pattern;
    ActionItem item;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"all/all", FOLDER, true},
      {"all/all", PNG, true},
      {"*", FOLDER, true},
      {"*/*", TEXT, true},
      {"all/allfiles", PNG, true},
      {"all/allfiles", FOLDER, false},
      {"inode/directory", FOLDER, true},
      {"inode/directory", TEXT, false},
      {"image/*", PNG, true},
      {"image/*", TEXT, false},
      {"Image/PNG", PNG, true},
      {" image/png ", PNG, true},
      {"text/plain", C_SOURCE, true},
      {"text/x-csrc", TEXT, false},
      {"text/*", C_SOURCE, true},
      {"image/jpeg", PNG, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(type_matches(c.pattern, c.item, is_a), c.expected)
        << c.pattern << " / " << c.item.type;
  // With no relation function the pattern can match by its own text alone, so C source no longer
  // counts as text/plain.
  EXPECT_FALSE(type_matches("text/plain", C_SOURCE, nullptr));
}

// A pattern has to cover the whole name: a*b*c fails on aXXbYY, which lacks the closing c, and the
// empty pattern does not match "x". '?' takes exactly one character, so 写真?.jpg fits 写真1.jpg but
// not 写真12.jpg.
TEST(NameMatches, TakesStarAndQuestionMarkByCharacter) {
  struct Case {
    std::string pattern, name;
    bool match_case, expected;
  };
  const std::vector<Case> cases = {
      {"*", "anything", true, true},
      {"*.png", "Photo.PNG", true, false},
      {"*.png", "Photo.PNG", false, true},
      {"写真?.jpg", "写真1.jpg", true, true},
      {"写真?.jpg", "写真12.jpg", true, false},
      {"a*b*c", "aXXbYYc", true, true},
      {"a*b*c", "aXXbYY", true, false},
      {"report", "report", true, true},
      {"", "x", true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(name_matches(c.pattern, c.name, c.match_case), c.expected)
        << c.pattern << " " << c.name;
}

// A condition that cannot be read sets no limit: the empty one, "about 3" and "=x" hold for any
// count tried here. The bounds are strict, so "<2" fails at 2 and ">0" at 0, and a blank after the
// sign is allowed.
TEST(CountMatches, ReadsEqualLessAndGreater) {
  struct Case {
    std::string condition;
    std::size_t count;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"=1", 1, true},  {"=1", 2, false}, {"> 0", 1, true},     {">0", 0, false}, {"<2", 1, true},
      {"<2", 2, false}, {"", 5, true},    {"about 3", 1, true}, {"=x", 1, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(count_matches(c.condition, c.count), c.expected) << c.condition << " " << c.count;
}

// The Actions line mixes the cases a menu has to sort out: lock has a plain and a Japanese name,
// unlock just a Japanese one, hidden is switched off by NoDisplay, and missing has no group at
// all.
const char* const SERVICE_MENU =
    "[Desktop Entry]\n"
    "Type=Service\n"
    "MimeType=text/plain;image/*;\n"
    "Actions=lock;_SEPARATOR_;unlock;hidden;missing;\n"
    "X-KDE-Submenu=Cage\n"
    "X-KDE-Submenu[ja]=InfoCage FileShell\n"
    "[Desktop Action lock]\n"
    "Name=Lock\n"
    "Name[ja]=暗号化(&E)\n"
    "Exec=/opt/cage lock %F\n"
    "[Desktop Action unlock]\n"
    "Name[ja]=解除(&U)\n"
    "Exec=/opt/cage unlock %F\n"
    "[Desktop Action hidden]\n"
    "Name=Hidden\n"
    "NoDisplay=true\n";

// Flattens actions to one string each, so that order, separators and grey state can be compared in
// a single expectation.
std::vector<std::string> names_of(const std::vector<DesktopAction>& actions) {
  std::vector<std::string> out;
  for (const DesktopAction& a : actions)
    out.push_back(a.separator ? "---" : (a.grey ? "(grey) " : "") + a.name);
  return out;
}

TEST(ServiceMenuFor, ShowsOnlyWhenEveryItemHasOneOfItsTypes) {
  const KeyFile file = KeyFile::parse(SERVICE_MENU);
  const std::optional<ServiceMenu> menu = service_menu_for(file, {TEXT, PNG}, is_a);
  // Has to be an ASSERT, since the lines below read through the optional.
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->submenu, "InfoCage FileShell");
  // The [ja] name wins where both are given, and the (&E) mark is kept in it. Neither hidden nor
  // missing leaves an entry behind.
  EXPECT_EQ(names_of(menu->actions), (std::vector<std::string>{"暗号化(&E)", "---", "解除(&U)"}));
  EXPECT_EQ(menu->actions[0].exec, "/opt/cage lock %F");

  struct Case {
    std::string what;
    std::string extra;  // keys added to [Desktop Entry]
    std::vector<ActionItem> items;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"a kind of a listed type", "", {C_SOURCE}, true},
      {"one item of another type", "", {TEXT, FOLDER}, false},
      {"no items", "", {}, false},
      {"hidden", "Hidden=true\n", {TEXT}, false},
      {"excluded type", "ExcludeMimeType=image/png\n", {TEXT, PNG}, false},
      {"below the minimum count", "X-KDE-MinNumberOfUrls=2\n", {TEXT}, false},
      {"at the minimum count", "X-KDE-MinNumberOfUrls=2\n", {TEXT, PNG}, true},
      {"above the maximum count", "X-KDE-MaxNumberOfUrls=1\n", {TEXT, PNG}, false},
      {"not an allowed count", "X-KDE-RequiredNumberOfUrls=1;3\n", {TEXT, PNG}, false},
      {"an allowed count", "X-KDE-RequiredNumberOfUrls=1;3\n", {TEXT}, true},
  };
  std::string text = SERVICE_MENU;
  // The extra keys are put in just before the first action group, so they belong to [Desktop
  // Entry]. Added at the end of the text they would fall into the group of the last action.
  const std::size_t head_end = text.find("[Desktop Action");
  for (const Case& c : cases) {
    const KeyFile f = KeyFile::parse(text.substr(0, head_end) + c.extra + text.substr(head_end));
    EXPECT_EQ(service_menu_for(f, c.items, is_a).has_value(), c.shown) << c.what;
  }

  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"all/allfiles", "files only"}, {"inode/directory", "folders only"}, {"all/all", "both"}};
  for (const auto& [type, what] : kinds) {
    const KeyFile f = KeyFile::parse("[Desktop Entry]\nMimeType=" + type +
                                     "\nActions=a\n[Desktop Action a]\nName=A\nExec=a\n");
    // Of the three patterns inode/directory alone refuses a file and all/allfiles alone refuses a
    // folder, so the expected value can be read from the type.
    EXPECT_EQ(service_menu_for(f, {TEXT}, is_a).has_value(), type != "inode/directory") << what;
    EXPECT_EQ(service_menu_for(f, {FOLDER}, is_a).has_value(), type != "all/allfiles") << what;
  }
  // The action "none" has no group, which leaves a separator and nothing to choose; such a menu is
  // not offered.
  EXPECT_FALSE(service_menu_for(KeyFile::parse("[Desktop Entry]\nMimeType=all/all\n"
                                               "Actions=none;_SEPARATOR_\n"),
                                {TEXT}, is_a))
      << "a menu without one entry to show";
}

// The profile group comes last, so profile_keys simply follow it, while entry_keys go in ahead of
// its header and stay in [Desktop Entry]. entry_keys must end with a newline, or the group header
// would run into their last line.
std::string fm_action(const std::string& profile_keys, const std::string& entry_keys = "") {
  return "[Desktop Entry]\nType=Action\nName=Resize\nName[ja]=縮小\nProfiles=p;\n" + entry_keys +
         "[X-Action-Profile p]\nExec=/opt/resize %F\n" + profile_keys;
}

// There are three outcomes. Failed conditions on type, count or name, or a profile without a
// group, leave the action visible but grey; Hidden, Enabled=false, TargetContext=false, a menu
// entry or a lacking name remove it altogether.
TEST(FileManagerActionFor, OffersTheActionGreyWhenItsConditionsFail) {
  struct Case {
    std::string what;
    std::string text;
    std::vector<ActionItem> items;
    std::string expected;  // "" = not offered
  };
  // In "SelectionCount==1" the first '=' ends the key and the value is "=1", so two items fail it.
  // For Basenames one fitting pattern is enough, but a type marked with '!' rules an item out even
  // when another pattern takes it: a folder fails "*;!inode/directory".
  const std::vector<Case> cases = {
      {"no conditions", fm_action(""), {TEXT}, "縮小"},
      {"type holds", fm_action("MimeTypes=image/png;\n"), {PNG}, "縮小"},
      {"type fails", fm_action("MimeTypes=image/png;\n"), {TEXT}, "(grey) 縮小"},
      {"type fails for one item", fm_action("MimeTypes=image/*;\n"), {PNG, TEXT}, "(grey) 縮小"},
      {"negated type", fm_action("MimeTypes=!image/png;\n"), {PNG}, "(grey) 縮小"},
      {"negated other type", fm_action("MimeTypes=!image/png;\n"), {TEXT}, "縮小"},
      {"all but one", fm_action("MimeTypes=*;!inode/directory\n"), {FOLDER}, "(grey) 縮小"},
      {"count holds", fm_action("SelectionCount=<2\n"), {TEXT}, "縮小"},
      {"count fails", fm_action("SelectionCount==1\n"), {TEXT, PNG}, "(grey) 縮小"},
      {"names hold", fm_action("Basenames=*.txt;*.png\n"), {TEXT}, "縮小"},
      {"names fail", fm_action("Basenames=*.png\n"), {TEXT}, "(grey) 縮小"},
      {"names ignore case", fm_action("Basenames=*.png\nMatchcase=false\n"), {PNG}, "縮小"},
      {"names keep case", fm_action("Basenames=*.png\n"), {PNG}, "(grey) 縮小"},
      {"disabled", fm_action("", "Enabled=false\n"), {TEXT}, ""},
      {"hidden", fm_action("", "Hidden=true\n"), {TEXT}, ""},
      {"not for the context menu", fm_action("", "TargetContext=false\n"), {TEXT}, ""},
      {"a menu, not an action", "[Desktop Entry]\nType=Menu\nName=M\nItemsList=a\n", {TEXT}, ""},
      {"no name", "[Desktop Entry]\nProfiles=p\n[X-Action-Profile p]\nExec=x\n", {TEXT}, ""},
      {"no profile group", "[Desktop Entry]\nName=N\nProfiles=p\n", {TEXT}, "(grey) N"},
      {"conditions in the entry itself",
       "[Desktop Entry]\nName=N\nExec=x\nMimeTypes=image/png\n",
       {TEXT},
       "(grey) N"},
  };
  for (const Case& c : cases) {
    const std::optional<DesktopAction> a =
        file_manager_action_for(KeyFile::parse(c.text), c.items, is_a);
    EXPECT_EQ(a ? names_of({*a})[0] : "", c.expected) << c.what;
  }

  // The first profile that holds gives the command.
  const KeyFile two = KeyFile::parse(
      "[Desktop Entry]\nName=Open\nProfiles=images;any\n"
      "[X-Action-Profile images]\nExec=/opt/view %f\nMimeTypes=image/*\n"
      "[X-Action-Profile any]\nExec=/opt/edit %F\n");
  EXPECT_EQ(file_manager_action_for(two, {PNG}, is_a)->exec, "/opt/view %f");
  // The text file fails the images profile; "any" sets no conditions, so its command is the one
  // left.
  EXPECT_EQ(file_manager_action_for(two, {TEXT}, is_a)->exec, "/opt/edit %F");
}

// Relative folders and empty parts are skipped: "rel::/b:" leaves just /b, and a relative
// data_home without a home adds no folder for the user. An empty data_dirs counts as unset and
// gives the two default system folders.
TEST(XdgDataFolders, PutsTheUsersFolderBeforeTheSystems) {
  const auto p = [](const char* s) { return path_from_utf8(s); };
  struct Case {
    std::optional<std::string> data_home, home, data_dirs;
    std::vector<fs::path> expected;
  };
  const std::vector<Case> cases = {
      {"/x/data", "/home/u", "/a:/b", {p("/x/data"), p("/a"), p("/b")}},
      {std::nullopt,
       "/home/u",
       std::nullopt,
       {p("/home/u") / ".local" / "share", p("/usr/local/share"), p("/usr/share")}},
      {"relative", std::nullopt, "rel::/b:", {p("/b")}},
      {std::nullopt, std::nullopt, "", {p("/usr/local/share"), p("/usr/share")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xdg_data_folders(c.data_home, c.home, c.data_dirs), c.expected)
        << c.data_home.value_or("-") << " " << c.data_dirs.value_or("-");
}

TEST(ServiceMenus, AnEarlierFolderHidesTheSameNameLater) {
  TempDir dir;
  const fs::path user = dir / "user", system = dir / "system";
  const auto service = [](const std::string& name, const std::string& type) {
    return "[Desktop Entry]\nMimeType=" + type + "\nActions=a\n[Desktop Action a]\nName=" + name +
           "\nExec=x\n";
  };
  fs::create_directories(user / "kio/servicemenus");
  fs::create_directories(system / "kio/servicemenus");
  fs::create_directories(system / "kservices5/ServiceMenus");
  // The user's copy hides the system's even though it does not show here.
  write_bytes(user / "kio/servicemenus/same.desktop", service("user same", "image/png"));
  // Its all/all would show for the memo, so its absence from the result can come only from the
  // user's file of the same name.
  write_bytes(system / "kio/servicemenus/same.desktop", service("system same", "all/all"));
  write_bytes(system / "kio/servicemenus/b.desktop", service("system b", "all/all"));
  write_bytes(system / "kservices5/ServiceMenus/a.desktop", service("old a", "all/all"));
  // The content is a usable definition; the ending of the name is what keeps it out.
  write_bytes(system / "kio/servicemenus/notes.txt", service("not a definition", "all/all"));
  // A folder with the right ending, which must not be taken for a definition.
  fs::create_directories(system / "kio/servicemenus/folder.desktop");

  std::vector<std::string> shown;
  // "missing" is not created, so this also shows that an absent data folder is passed over.
  for (const ServiceMenu& m : service_menus({user, system, dir / "missing"}, {TEXT}, is_a))
    for (const DesktopAction& a : m.actions) shown.push_back(a.name);
  // a.desktop stands before b.desktop although the two come from different subfolders.
  EXPECT_EQ(shown, (std::vector<std::string>{"old a", "system b"}));

  fs::create_directories(user / "file-manager/actions");
  // Written before a.desktop but expected after it, so the list cannot simply follow the order of
  // writing. The memo fails its image/png condition, which turns it grey.
  write_bytes(user / "file-manager/actions/z.desktop", fm_action("MimeTypes=image/png\n"));
  write_bytes(user / "file-manager/actions/a.desktop", fm_action(""));
  EXPECT_EQ(names_of(file_manager_actions({user, system}, {TEXT}, is_a)),
            (std::vector<std::string>{"縮小", "(grey) 縮小"}));
}

}  // namespace
}  // namespace zelmo
