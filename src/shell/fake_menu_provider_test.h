// A menu provider for the engine's tests: every build answers the same tree
// of entries, and a shared log records builds, commands and closes. A test
// may hold commands (to play a handler that hangs) and release them later.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/menu_provider.h"
#include "shell/menu_worker.h"

namespace zelmo::testing {

// What makes a node a submenu is its children: FakeMenu::item gives a childless node no submenu
// reference, so submenu("X", {}) reads as an ordinary entry with id 0.
struct FakeNode {
  std::string text;
  std::uint32_t id = 0;
  std::uint32_t state = 0;
  bool separator = false;
  std::vector<FakeNode> children;  // non-empty: a submenu
  std::int32_t result = 0;         // what running the command answers
};

// A command result that makes running the entry raise instead of answering.
inline constexpr std::int32_t RAISES = 0x7EADBEEF;

inline FakeNode entry(std::string text, std::uint32_t id, std::uint32_t state = 0,
                      std::int32_t result = 0) {
  return FakeNode{std::move(text), id, state, false, {}, result};
}
inline FakeNode submenu(std::string text, std::vector<FakeNode> children) {
  return FakeNode{std::move(text), 0, 0, false, std::move(children), 0};
}
inline FakeNode separator() { return FakeNode{"", 0, 0, true, {}, 0}; }

// Written on the worker's thread and read by the test's, so lock guards the fields below. One
// condition variable serves both new events and lifted holds; a waiter must therefore test its own
// condition again after waking.
struct FakeLog {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;  // "build N", "invoke OFFSET", "close MENU#", "fill TEXT"
  bool hold_invoke = false;
  bool hold_build = false;
  int menus_made = 0;

  void add(std::string event) {
    {
      std::lock_guard guard(lock);
      events.push_back(std::move(event));
    }
    changed.notify_all();
  }
  std::vector<std::string> snapshot() {
    std::lock_guard guard(lock);
    return events;
  }
  void release() {
    {
      std::lock_guard guard(lock);
      hold_invoke = false;
      hold_build = false;
    }
    changed.notify_all();
  }
};

// A MenuRef here is the address of a FakeNode in the const tree, so reading a menu is a cast and
// needs no lookup. The menu does not own the tree: root_ points into what the provider and its
// factory share, which must outlive it.
class FakeMenu : public BuiltMenu {
 public:
  FakeMenu(std::shared_ptr<FakeLog> log, const FakeNode* root, int number, bool fills)
      : log_(std::move(log)), root_(root), number_(number), fills_(fills) {}
  MenuRef top() override { return reinterpret_cast<MenuRef>(root_); }
  int count(MenuRef menu) override {
    return static_cast<int>(reinterpret_cast<const FakeNode*>(menu)->children.size());
  }
  MenuItemInfo item(MenuRef menu, int position) override {
    const FakeNode& n = reinterpret_cast<const FakeNode*>(menu)->children.at(position);
    MenuItemInfo info;
    info.ok = true;
    info.separator = n.separator;
    info.submenu = n.children.empty() ? 0 : reinterpret_cast<MenuRef>(&n);
    info.id = n.id;
    info.state = n.state;
    info.text = n.text;
    return info;
  }
  bool fills_submenus() override { return fills_; }
  void fill_submenu(MenuRef submenu, int) override {
    log_->add("fill " + reinterpret_cast<const FakeNode*>(submenu)->text);
  }
  std::int32_t invoke(std::uint32_t offset) override {
    // Logged before the wait, so a test can see that the command has begun while hold_invoke still
    // keeps it. add() takes the same non-recursive lock, so it must come before guard.
    log_->add("invoke " + std::to_string(offset));
    std::unique_lock guard(log_->lock);
    log_->changed.wait(guard, [&] { return !log_->hold_invoke; });
    // An offset counts from MENU_ID_FIRST: offset 4 looks for id 5.
    const std::int32_t result = result_of(*root_, offset + MENU_ID_FIRST);
    if (result == RAISES) throw ShellMenuError("コマンドが失敗しました");
    return result;
  }
  void close() override {
    if (closed_) return;
    closed_ = true;
    log_->add("close " + std::to_string(number_));
  }

 private:
  // Depth-first search in which 0 means both "not found" and "done", so an entry answering 0 lets
  // the search run on and an unknown id also ends as 0. Of two entries sharing an id, the first
  // with a non-zero result answers.
  static std::int32_t result_of(const FakeNode& n, std::uint32_t id) {
    if (n.children.empty() && !n.separator && n.id == id) return n.result;
    for (const FakeNode& c : n.children)
      if (std::int32_t r = result_of(c, id); r != 0) return r;
    return 0;
  }
  std::shared_ptr<FakeLog> log_;
  const FakeNode* root_;
  int number_;
  bool fills_;
  bool closed_ = false;
};

// Paths starting with "missing" fail the build the way an unreadable path
// does; builds wait while the log holds them.
class FakeProvider : public MenuProvider {
 public:
  FakeProvider(std::shared_ptr<FakeLog> log, std::shared_ptr<const FakeNode> root, bool fills)
      : log_(std::move(log)), root_(std::move(root)), fills_(fills) {}
  // A missing path throws before the wait, so it fails even while hold_build is set and uses up no
  // menu number. Otherwise the first build, given two paths, logs "build 1 2".
  std::unique_ptr<BuiltMenu> build(const std::vector<std::string>& paths) override {
    for (const std::string& p : paths)
      if (p.rfind("missing", 0) == 0)
        throw ShellMenuError("パスを解釈できません\thr=0x80070002: " + p);
    int number;
    {
      std::unique_lock guard(log_->lock);
      log_->changed.wait(guard, [&] { return !log_->hold_build; });
      number = ++log_->menus_made;
    }
    log_->add("build " + std::to_string(number) + " " + std::to_string(paths.size()));
    return std::make_unique<FakeMenu>(log_, root_.get(), number, fills_);
  }

 private:
  std::shared_ptr<FakeLog> log_;
  std::shared_ptr<const FakeNode> root_;
  bool fills_;
};

// The tree and the log are captured by shared pointer, so providers made by repeated calls show
// the same entries and number their menus in one sequence.
inline MenuProviderFactory fake_provider(std::shared_ptr<FakeLog> log, std::vector<FakeNode> top,
                                         bool fills = true) {
  auto root = std::make_shared<const FakeNode>(submenu("", std::move(top)));
  return [log, root, fills] { return std::make_unique<FakeProvider>(log, root, fills); };
}

}  // namespace zelmo::testing
