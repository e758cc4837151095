// The Windows shell's own context menus: the IContextMenu that Explorer uses
// for the selected items, filled into a popup menu that is never shown, read
// entry by entry and run by command offset. Made by the engine's workers; a
// provider and every menu it builds live on that worker's apartment thread.
#include <windows.h>
#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "common/wide_text.h"
#include "shell/shell_menu.h"

namespace zelmo {
namespace {

std::int32_t code(HRESULT hr) { return static_cast<std::int32_t>(hr); }

std::string narrow(const wchar_t* s) {
  return from_utf16(std::u16string_view(reinterpret_cast<const char16_t*>(s), std::wcslen(s)));
}

template <class T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

class ShellContextMenu : public BuiltMenu {
 public:
  // Takes the items' context menu (one reference).
  explicit ShellContextMenu(IContextMenu* menu) : menu_(menu) {}
  ShellContextMenu(const ShellContextMenu&) = delete;
  ShellContextMenu& operator=(const ShellContextMenu&) = delete;

  // Steps that can fail after the context menu exists close it themselves.
  void prepare() {
    // Handlers that add submenus lazily fill them only when asked through
    // the second interface; without it the submenus are read as they are.
    IContextMenu2* second = nullptr;
    if (menu_->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&second)) == S_OK &&
        second)
      menu2_ = second;
    else
      release(second);
    popup_ = CreatePopupMenu();
    if (!popup_) {
      const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
      close();
      throw ShellMenuError("QueryContextMenu 失敗 hr=" + hresult_text(code(hr)));
    }
    const HRESULT hr = menu_->QueryContextMenu(popup_, 0, MENU_ID_FIRST, MENU_ID_LAST, CMF_NORMAL);
    // Handlers answer the number of ids they used as a success code.
    if (FAILED(hr)) {
      close();
      throw ShellMenuError("QueryContextMenu 失敗 hr=" + hresult_text(code(hr)));
    }
  }

  MenuRef top() override { return reinterpret_cast<MenuRef>(popup_); }

  int count(MenuRef menu) override { return GetMenuItemCount(reinterpret_cast<HMENU>(menu)); }

  MenuItemInfo item(MenuRef menu, int position) override {
    const HMENU handle = reinterpret_cast<HMENU>(menu);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_FTYPE;
    MenuItemInfo out;
    if (!GetMenuItemInfoW(handle, static_cast<UINT>(position), TRUE, &info)) return out;
    out.ok = true;
    out.separator = (info.fType & MFT_SEPARATOR) != 0;
    out.submenu = reinterpret_cast<MenuRef>(info.hSubMenu);
    out.id = info.wID;
    out.state = info.fState;
    if (out.separator || info.cch == 0) return out;
    std::wstring text(info.cch + 1, L'\0');
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    // The entry changed under us (a handler rebuilt it): read as no text.
    if (!GetMenuItemInfoW(handle, static_cast<UINT>(position), TRUE, &info)) return out;
    out.submenu = reinterpret_cast<MenuRef>(info.hSubMenu);
    out.id = info.wID;
    out.state = info.fState;
    out.text = narrow(text.c_str());
    return out;
  }

  bool fills_submenus() override { return menu2_ != nullptr; }

  void fill_submenu(MenuRef submenu, int position) override {
    if (!menu2_) return;
    // What the handler answers does not matter: the submenu is read as it
    // stands afterwards.
    menu2_->HandleMenuMsg(WM_INITMENUPOPUP, static_cast<WPARAM>(submenu),
                          static_cast<LPARAM>(position));
  }

  std::int32_t invoke(std::uint32_t offset) override {
    if (!menu_) return code(E_UNEXPECTED);
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.fMask = 0;
    // Dialogs the command opens belong to whatever the user was looking at.
    info.hwnd = GetForegroundWindow();
    info.lpVerb = MAKEINTRESOURCEA(offset);
    info.nShow = SW_SHOWNORMAL;
    return code(menu_->InvokeCommand(&info));
  }

  void close() override {
    if (popup_) DestroyMenu(popup_);
    popup_ = nullptr;
    release(menu2_);
    release(menu_);
  }

 private:
  IContextMenu* menu_ = nullptr;
  IContextMenu2* menu2_ = nullptr;
  HMENU popup_ = nullptr;
};

// The ID lists of several items, freed whatever happens to them.
class IdLists {
 public:
  IdLists() = default;
  IdLists(const IdLists&) = delete;
  IdLists& operator=(const IdLists&) = delete;
  ~IdLists() {
    for (PIDLIST_ABSOLUTE list : lists_) CoTaskMemFree(list);
  }
  void add(PIDLIST_ABSOLUTE list) { lists_.push_back(list); }
  UINT size() const { return static_cast<UINT>(lists_.size()); }
  PCIDLIST_ABSOLUTE_ARRAY data() const {
    return const_cast<PCIDLIST_ABSOLUTE_ARRAY>(lists_.data());
  }

 private:
  std::vector<PIDLIST_ABSOLUTE> lists_;
};

// One item: its shell item's menu handler.
HRESULT bind_one(const std::string& path, IContextMenu** menu) {
  const std::wstring wide = to_wide(path);
  IShellItem* item = nullptr;
  const HRESULT parsed = SHCreateItemFromParsingName(wide.c_str(), nullptr, IID_IShellItem,
                                                     reinterpret_cast<void**>(&item));
  if (parsed != S_OK || !item) {
    release(item);
    throw ShellMenuError("パスを解釈できません hr=" + hresult_text(code(parsed)) + ": " + path);
  }
  const HRESULT hr = item->BindToHandler(nullptr, BHID_SFUIObject, IID_IContextMenu,
                                         reinterpret_cast<void**>(menu));
  item->Release();
  return hr;
}

// Several items: one selection of all of them, in the order given, as
// Explorer makes it for items selected together.
HRESULT bind_many(const std::vector<std::string>& paths, IContextMenu** menu) {
  IShellItemArray* array = nullptr;
  {
    IdLists lists;
    for (const std::string& path : paths) {
      const std::wstring wide = to_wide(path);
      PIDLIST_ABSOLUTE list = nullptr;
      SFGAOF attributes = 0;
      const HRESULT hr = SHParseDisplayName(wide.c_str(), nullptr, &list, 0, &attributes);
      if (list) lists.add(list);
      if (hr != S_OK) throw ShellMenuError("パスを解釈できません: " + path);
    }
    const HRESULT hr = SHCreateShellItemArrayFromIDLists(lists.size(), lists.data(), &array);
    if (hr != S_OK || !array) {
      release(array);
      throw ShellMenuError("複数ファイルをまとめられません hr=" + hresult_text(code(hr)));
    }
  }
  const HRESULT hr = array->BindToHandler(nullptr, BHID_SFUIObject, IID_IContextMenu,
                                          reinterpret_cast<void**>(menu));
  array->Release();
  return hr;
}

class ShellMenuProvider : public MenuProvider {
 public:
  void enter_thread() override {
    // Shell extensions run only in a single-threaded apartment. The thread
    // stays in it for good; if entering failed, every build fails with the
    // shell's own answer and says so.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }

  void pump() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  std::unique_ptr<BuiltMenu> build(const std::vector<std::string>& paths) override {
    IContextMenu* menu = nullptr;
    const HRESULT hr = paths.size() == 1 ? bind_one(paths[0], &menu) : bind_many(paths, &menu);
    if (hr != S_OK || !menu) {
      release(menu);
      throw ShellMenuError("右クリックメニューを取得できません hr=" + hresult_text(code(hr)));
    }
    auto built = std::make_unique<ShellContextMenu>(menu);
    built->prepare();
    return built;
  }
};

}  // namespace

std::unique_ptr<MenuProvider> make_desktop_menu_provider() {
  return std::make_unique<ShellMenuProvider>();
}

}  // namespace zelmo
