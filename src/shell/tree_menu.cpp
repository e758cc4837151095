/*
 * Holds the entries in an owning tree under root_, with two indexes of raw pointers beside it:
 * menus_ lists the nodes that may be used as menu references, and commands_ finds a command by its
 * offset. The add functions fill tree and indexes together, readers go through menu_node() before
 * touching a node, and invoke() runs a command's stored function and turns every refusal or
 * reported problem into one log line and a failure code. After close() the tree and both indexes
 * are empty.
 */
#include "shell/tree_menu.h"

#include <utility>

#include "common/app_context.h"

namespace zelmo {

TreeMenu::TreeMenu(Log log) : log_(std::move(log)), root_(std::make_unique<Node>()) {
  root_->submenu = true;
  menus_.insert(root_.get());
  if (!log_) log_ = [](std::string_view line) { AppContext::for_executable().log(line); };
}

TreeMenu::Node& TreeMenu::add_submenu(Node& parent, std::string text) {
  auto node = std::make_unique<Node>();
  node->text = std::move(text);
  node->submenu = true;
  menus_.insert(node.get());
  parent.children.push_back(std::move(node));
  // Nodes live on the heap, so this reference stays valid when the parent's list of children
  // grows.
  return *parent.children.back();
}

void TreeMenu::add_command(Node& parent, std::string text, Run run, bool grey) {
  // The range includes both ends, so it holds MENU_ID_LAST - MENU_ID_FIRST + 1 commands; the last
  // id is given out when the size equals the difference.
  if (commands_.size() > MENU_ID_LAST - MENU_ID_FIRST) return;
  auto node = std::make_unique<Node>();
  node->text = std::move(text);
  node->grey = grey;
  node->run = std::move(run);
  node->id = MENU_ID_FIRST + static_cast<std::uint32_t>(commands_.size());
  commands_.push_back(node.get());
  parent.children.push_back(std::move(node));
}

void TreeMenu::add_separator(Node& parent) {
  auto node = std::make_unique<Node>();
  node->separator = true;
  parent.children.push_back(std::move(node));
}

void TreeMenu::drop_if_empty(Node& parent, Node& submenu) {
  // A submenu without children holds no command, so dropping it leaves no dangling pointer in
  // commands_.
  if (!submenu.children.empty() || parent.children.empty() ||
      parent.children.back().get() != &submenu)
    return;
  menus_.erase(&submenu);
  parent.children.pop_back();
}

const TreeMenu::Node* TreeMenu::menu_node(MenuRef menu) const {
  // The pointer is only looked up, not followed, so a stale or made-up reference is answered with
  // null.
  const auto* node = reinterpret_cast<const Node*>(menu);
  return menus_.count(node) ? node : nullptr;
}

MenuRef TreeMenu::top() { return root_ ? reinterpret_cast<MenuRef>(root_.get()) : 0; }

int TreeMenu::count(MenuRef menu) {
  const Node* node = menu_node(menu);
  return node ? static_cast<int>(node->children.size()) : -1;
}

MenuItemInfo TreeMenu::item(MenuRef menu, int position) {
  MenuItemInfo info;
  const Node* node = menu_node(menu);
  if (!node || position < 0 || static_cast<std::size_t>(position) >= node->children.size())
    return info;
  const Node& entry = *node->children[static_cast<std::size_t>(position)];
  info.ok = true;
  info.separator = entry.separator;
  info.text = entry.text;
  if (entry.submenu) {
    info.submenu = reinterpret_cast<MenuRef>(&entry);
  } else {
    info.id = entry.id;
    info.state = entry.grey ? MENU_STATE_GREY : 0;
  }
  return info;
}

std::int32_t TreeMenu::invoke(std::uint32_t offset) {
  if (offset >= commands_.size()) {
    log_("[shell] コマンドがありません: " + std::to_string(offset));
    return MENU_START_FAILED;
  }
  const Node& command = *commands_[offset];
  if (command.grey || !command.run) {
    log_("[shell] " + command.text + ": 使えない項目です");
    return MENU_START_FAILED;
  }
  std::string problem;
  try {
    problem = command.run();
  } catch (const std::exception& e) {
    // An exception is treated like a returned problem text: logged, then answered with the failure
    // code.
    problem = e.what();
  }
  if (problem.empty()) return 0;
  log_("[shell] " + command.text + " を起動できません: " + problem);
  return MENU_START_FAILED;
}

void TreeMenu::close() {
  // The raw pointers go before the nodes they point to. A second call finds everything empty and
  // does nothing.
  commands_.clear();
  menus_.clear();
  root_.reset();
}

}  // namespace zelmo
