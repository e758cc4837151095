// A context menu held in memory as a tree of entries, for desktops whose
// menus are made of definitions rather than of a shell's menu objects: the
// provider adds submenus, commands and separators, and each command keeps the
// function that runs it. Built, read and run on one engine worker's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shell/menu_provider.h"

namespace zelmo {

// The result code of a command that could not be started (E_FAIL).
inline constexpr std::int32_t MENU_START_FAILED = static_cast<std::int32_t>(0x80004005u);

class TreeMenu : public BuiltMenu {
 public:
  // Starts a command; answers "" once it is under way, else why it is not.
  using Run = std::function<std::string()>;
  // Receives one "[shell]" line for the program's log.
  using Log = std::function<void(std::string_view)>;

  struct Node {
    std::string text;
    bool separator = false;
    bool submenu = false;
    bool grey = false;
    std::uint32_t id = 0;  // commands only
    Run run;
    std::vector<std::unique_ptr<Node>> children;
  };

  // Without `log`, lines go to the program's log beside the executable.
  explicit TreeMenu(Log log = {});

  Node& root() { return *root_; }
  Node& add_submenu(Node& parent, std::string text);
  // A command beyond the id range is left out, as a full shell menu would.
  void add_command(Node& parent, std::string text, Run run, bool grey = false);
  void add_separator(Node& parent);
  // Drops a submenu that ended up empty (the last child of `parent`).
  void drop_if_empty(Node& parent, Node& submenu);

  MenuRef top() override;
  int count(MenuRef menu) override;
  MenuItemInfo item(MenuRef menu, int position) override;
  bool fills_submenus() override { return false; }
  void fill_submenu(MenuRef, int) override {}
  std::int32_t invoke(std::uint32_t offset) override;
  void close() override;

 private:
  // The submenu `menu` names, or null for anything this menu did not give out.
  const Node* menu_node(MenuRef menu) const;

  Log log_;
  std::unique_ptr<Node> root_;
  std::unordered_set<const Node*> menus_;
  std::vector<Node*> commands_;  // by id - MENU_ID_FIRST
};

}  // namespace zelmo
