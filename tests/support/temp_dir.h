// A temporary folder for one test, removed with everything in it at the end,
// and small file helpers for fixtures. Test-only.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace zelmo::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

void write_bytes(const std::filesystem::path& path, std::string_view bytes);
// write_bytes into a path whose missing folders are made first.
void put_file(const std::filesystem::path& path, std::string_view bytes);
// The names in a folder, so a test sees any temporary file left beside.
std::set<std::string> names_in(const std::filesystem::path& dir);
std::string read_bytes(const std::filesystem::path& path);

// The environment variable that names the user's profile folder: HOME on
// POSIX systems, USERPROFILE on Windows.
extern const char* const PROFILE_VARIABLE;

// Sets (`value`) or removes (null) an environment variable of this process.
void put_env(const std::string& name, const std::string* value);

// Sets an environment variable for the life of the object, restoring the old
// value (or its absence) afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string* value);
  ScopedEnv(std::string name, const std::string& value) : ScopedEnv(std::move(name), &value) {}
  ~ScopedEnv();

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace zelmo::testing
