/*
 * Runs one shell file dialog from creation to result and returns the chosen paths as UTF-8. The
 * options, filters, start folder and proposed name are all set before Show, which blocks until the
 * user answers; the results are read only after it succeeds. ComRef releases each COM object on
 * every way out, including the exceptions that check throws, and item_path turns each chosen shell
 * item into a path.
 */
#include <shobjidl.h>

#include <stdexcept>

#include "common/text.h"
#include "common/wide_text.h"
#include "common/windows_error.h"
#include "web/win/win_file_dialogs.h"

namespace zelmo {
namespace {

// Holds one reference to a COM object and releases it when it goes.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (p_) p_->Release();
  }
  // A copy would release the same single reference twice.
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  // Gives out the raw slot without releasing what it holds, so it is meant for a ref that is still
  // empty.
  T** put() { return &p_; }
  void** put_void() { return reinterpret_cast<void**>(&p_); }

 private:
  T* p_ = nullptr;
};

// Throws only on failure codes; other successes such as S_FALSE pass.
void check(HRESULT hr, const char* what) {
  if (FAILED(hr))
    throw std::runtime_error(std::string(what) + ": " +
                             windows_error_text(static_cast<unsigned long>(hr)));
}

std::string item_path(IShellItem* item) {
  PWSTR name = nullptr;
  check(item->GetDisplayName(SIGDN_FILESYSPATH, &name), "選んだ項目のパスを得られません");
  const std::wstring wide(name);
  // The shell allocated this text for the caller, so it is freed here once `wide` holds a copy.
  CoTaskMemFree(name);
  // wchar_t is 16 bits on Windows, so the units carry over one to one, surrogate pairs included.
  return from_utf16(std::u16string(wide.begin(), wide.end()));
}

// The filters as the dialog takes them: one entry per filter, its patterns
// joined by ";". The texts live as long as `storage`.
std::vector<COMDLG_FILTERSPEC> filter_specs(const std::vector<FileFilter>& filters,
                                            std::vector<std::wstring>& storage) {
  storage.clear();
  storage.reserve(filters.size() * 2);
  for (const FileFilter& f : filters) {
    std::string joined;
    // {"*.xlsx", "*.xls"} becomes "*.xlsx;*.xls"; a filter without patterns falls back to "*.*"
    // below.
    for (const std::string& p : f.patterns) joined += (joined.empty() ? "" : ";") + p;
    storage.push_back(to_wide(f.name));
    storage.push_back(to_wide(joined.empty() ? "*.*" : joined));
  }
  // Pointers are taken only once `storage` has stopped growing, because a reallocation would move
  // short strings and leave earlier pointers dangling. Names sit at even indexes, their patterns
  // right after.
  std::vector<COMDLG_FILTERSPEC> specs;
  for (size_t i = 0; i + 1 < storage.size(); i += 2)
    specs.push_back({storage[i].c_str(), storage[i + 1].c_str()});
  return specs;
}

// Starts the dialog in `folder` when it names an existing folder.
void start_in(IFileDialog* dialog, const std::string& folder) {
  if (folder.empty()) return;
  ComRef<IShellItem> item;
  if (FAILED(SHCreateItemFromParsingName(to_wide(folder).c_str(), nullptr, IID_IShellItem,
                                         item.put_void())))
    return;  // no such folder: the dialog's own choice of start
  // GetAttributes can succeed with S_FALSE when the item lacks the attribute, so the bit itself is
  // tested as well.
  SFGAOF attributes = 0;
  if (FAILED(item->GetAttributes(SFGAO_FOLDER, &attributes)) || !(attributes & SFGAO_FOLDER))
    return;
  check(dialog->SetFolder(item.get()), "ダイアログの開始フォルダを設定できません");
}

}  // namespace

std::optional<std::vector<std::string>> show_shell_file_dialog(const ShellDialogRequest& request,
                                                               HWND owner) {
  using Kind = ShellDialogRequest::Kind;
  const bool saving = request.kind == Kind::save;
  ComRef<IFileDialog> dialog;
  check(CoCreateInstance(saving ? CLSID_FileSaveDialog : CLSID_FileOpenDialog, nullptr,
                         CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.put_void()),
        "ファイルのダイアログを作れません");

  FILEOPENDIALOGOPTIONS options = 0;
  check(dialog->GetOptions(&options), "ダイアログの設定を読めません");
  // Flags are added to the dialog's own defaults rather than replacing them. This one limits the
  // choice to file system items, which item_path relies on to get a path.
  options |= FOS_FORCEFILESYSTEM;
  if (request.kind == Kind::open_many) options |= FOS_ALLOWMULTISELECT;
  if (request.kind == Kind::folder) options |= FOS_PICKFOLDERS;
  if (request.kind == Kind::open_one || request.kind == Kind::open_many)
    options |= FOS_FILEMUSTEXIST;
  check(dialog->SetOptions(options), "ダイアログを設定できません");

  // Declared outside the block so that the texts the specs point to outlive the SetFileTypes call.
  std::vector<std::wstring> storage;
  if (request.kind != Kind::folder && !request.filters.empty()) {
    const std::vector<COMDLG_FILTERSPEC> specs = filter_specs(request.filters, storage);
    check(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data()),
          "ファイルの種類を設定できません");
  }
  start_in(dialog.get(), request.folder);
  if (saving && !request.file_name.empty())
    check(dialog->SetFileName(to_wide(request.file_name).c_str()), "ファイル名を設定できません");

  const HRESULT shown = dialog->Show(owner);
  // Cancelling arrives as a failure code, so it must be picked out before check would throw on it.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  check(shown, "ダイアログを表示できません");

  std::vector<std::string> paths;
  if (request.kind == Kind::open_many) {
    // GetResults, which returns several items, belongs to the open dialog's interface and not to
    // the common IFileDialog.
    ComRef<IFileOpenDialog> open;
    check(dialog->QueryInterface(IID_IFileOpenDialog, open.put_void()), "選んだ項目を読めません");
    ComRef<IShellItemArray> items;
    check(open->GetResults(items.put()), "選んだ項目を読めません");
    DWORD count = 0;
    check(items->GetCount(&count), "選んだ項目を読めません");
    for (DWORD i = 0; i < count; ++i) {
      // A fresh ref on each pass keeps put() from overwriting, and so leaking, the previous item.
      ComRef<IShellItem> item;
      check(items->GetItemAt(i, item.put()), "選んだ項目を読めません");
      paths.push_back(item_path(item.get()));
    }
  } else {
    ComRef<IShellItem> item;
    check(dialog->GetResult(item.put()), "選んだ項目を読めません");
    paths.push_back(item_path(item.get()));
  }
  return paths;
}

}  // namespace zelmo
