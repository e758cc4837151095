// The folders a component works in: the program folder (HERE, the
// executable's folder, home of the user's settings and data files) and the
// resource folder (BUNDLE, "_internal" inside it, the shipped files), plus the
// log. Components receive a context instead of finding these themselves, so
// tests run against temporary program folders. Immutable; share freely.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zelmo {

class AppContext {
 public:
  // `bundle` defaults to here/_internal.
  explicit AppContext(std::filesystem::path here, std::filesystem::path bundle = {});

  // The context of the running executable.
  static AppContext for_executable();

  const std::filesystem::path& here() const { return here_; }
  const std::filesystem::path& bundle() const { return bundle_; }

  // A data file of the program folder (settings, log, lists).
  std::filesystem::path data_file(std::string_view name) const;

  // A shipped file: the copy beside the executable wins over the one in the
  // resource folder; nothing when neither exists.
  std::optional<std::filesystem::path> shipped(std::string_view name) const;

  // Appends one entry to zelmo_app.log in the program folder.
  void log(std::string_view message) const noexcept;

 private:
  std::filesystem::path here_;
  std::filesystem::path bundle_;
};

// The running executable's own file.
std::filesystem::path executable_path();

// The folder that holds the running executable.
std::filesystem::path executable_folder();

}  // namespace zelmo
