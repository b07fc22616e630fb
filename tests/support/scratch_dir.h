#pragma once
// A scratch directory for tests and the benchmark, header only, so that a
// test program of any layer can use it.

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

// A fresh directory that becomes the current directory while the object
// lives, so ASKWRITE.CFG and saved files land there. Removed afterwards,
// once the previous current directory is restored. Its name is the prefix,
// the process id and a count.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view prefix = "askwrite-test") {
    static std::atomic<int> counter{0};
    previous_ = std::filesystem::current_path();
    path_ = std::filesystem::temp_directory_path() /
            (std::string(prefix) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};
