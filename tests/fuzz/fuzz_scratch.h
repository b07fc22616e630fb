#pragma once
// Every fuzz target runs in a scratch directory of its own and fails when a
// run wrote anything outside it. A key stream can type any path into Setup,
// and a run that reached a real directory would write there as whoever runs
// the fuzzer, root in CI.
//
// The scratch directory is made once per process with mkdtemp under TMPDIR.
// Each run works in its "work" subdirectory, emptied before the run; drive
// C: is work/c and drive D: is work itself, every other drive is unmapped,
// whatever the environment said. Around each run the guard compares the
// host's root directory, the directory the fuzzer was started in and the
// scratch directory's own top level: the directory's time stamp, the names
// in it, and the size and time stamp of each regular file. Any difference
// aborts the run, so libFuzzer keeps the input that caused it.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

namespace fuzz_scratch {

namespace fs = std::filesystem;

struct EntryState {
  bool regular = false;
  off_t size = 0;
  timespec mtime{};
  bool operator==(const EntryState& o) const {
    return regular == o.regular && size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

struct DirState {
  timespec mtime{};
  std::map<std::string, EntryState> entries;
  bool operator==(const DirState& o) const {
    return mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && entries == o.entries;
  }
};

// The directory's own time stamp changes when an entry is created, removed
// or renamed in it; a regular file's when it is written. Sub-directories
// count by name only: /tmp, /dev and the like change all the time.
inline DirState Snapshot(const fs::path& dir) {
  DirState state;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) state.mtime = st.st_mtim;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    EntryState entry;
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      entry.regular = true;
      entry.size = st.st_size;
      entry.mtime = st.st_mtim;
    }
    state.entries[it->path().filename().string()] = entry;
  }
  return state;
}

inline std::string Differences(const DirState& before, const DirState& after) {
  std::string out;
  for (const auto& [name, entry] : after.entries) {
    const auto was = before.entries.find(name);
    if (was == before.entries.end())
      out += " new:" + name;
    else if (!(was->second == entry))
      out += " changed:" + name;
  }
  for (const auto& [name, entry] : before.entries)
    if (!after.entries.contains(name)) out += " removed:" + name;
  if (out.empty()) out = " the directory's time stamp";
  return out;
}

[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz scratch guard: %s\n", what.c_str());
  std::abort();
}

class Scratch {
 public:
  explicit Scratch(const char* target) : start_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / ("askwrite-fuzz-" + std::string(target) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp: " + std::string(std::strerror(errno)));
    root_ = pattern;
    work_ = root_ / "work";
    fs::create_directories(work_);
    for (char drive = 'A'; drive <= 'Z'; ++drive) ::unsetenv((std::string("ASKWRITE_DRIVE_") + drive).c_str());
    ::setenv("ASKWRITE_DRIVE_C", (work_ / "c").c_str(), 1);
    ::setenv("ASKWRITE_DRIVE_D", work_.c_str(), 1);
  }
  // At the process's normal end (libFuzzer's time is up) the scratch
  // directory goes; after a failure it stays for a look.
  ~Scratch() {
    std::error_code ec;
    fs::current_path(start_, ec);
    fs::remove_all(root_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& work() const { return work_; }

  // Empties the work directory, makes drive C:'s directory and makes the
  // work directory the current one.
  void Enter() {
    hostRoot_ = Snapshot("/");
    startState_ = Snapshot(start_);
    fs::current_path(work_);
    std::error_code ec;
    for (fs::directory_iterator it(work_, ec), end; !ec && it != end; it.increment(ec)) fs::remove_all(it->path());
    fs::create_directories(work_ / "c");
    rootState_ = Snapshot(root_);
  }

  // Back to the starting directory; aborts when the run wrote outside the
  // work directory.
  void Leave() {
    fs::current_path(start_);
    Check("/", hostRoot_);
    Check(start_, startState_);
    Check(root_, rootState_);
  }

 private:
  static void Check(const fs::path& dir, const DirState& before) {
    const DirState after = Snapshot(dir);
    if (!(after == before))
      Fail("the run wrote outside its scratch directory, in " + dir.string() + ":" + Differences(before, after));
  }

  fs::path start_, root_, work_;
  DirState hostRoot_, startState_, rootState_;
};

}  // namespace fuzz_scratch
