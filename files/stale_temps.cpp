/*
 * Builds and recognises the names used while a file is replaced, and deletes temporary files left
 * over. Both directory passes share one scan, which gives no names when the directory can't be
 * opened, so callers can't tell that from an empty one. Removal tests the name and the keep set
 * first, then the opened file.
 */
#include "files/stale_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/commit_journal.h"
#include "text/ascii_case.h"

namespace {

constexpr std::string_view kTempMark = ".askwrite-";
constexpr std::string_view kKeptMark = ".askwrite-old-";
constexpr std::size_t kSuffixLength = 6;

// The names of the files the program writes: .Q-A, .SVY and .SVX files,
// ASKWRITE.CFG and ASKWRITE.RCV.
bool IsOwnKind(std::string_view name) {
  const auto endsWith = [name](std::string_view extension) {
    // Strictly longer, so a bare ".SVY" with nothing before it is not a match.
    return name.size() > extension.size() && EqualsIgnoringCase(name.substr(name.size() - extension.size()), extension);
  };
  return endsWith(".Q-A") || endsWith(".SVY") || endsWith(".SVX") || EqualsIgnoringCase(name, "ASKWRITE.CFG") ||
         EqualsIgnoringCase(name, "ASKWRITE.RCV");
}

}  // namespace

std::string TempName(std::string_view target, std::string_view suffix) {
  return std::string(target) + std::string(kTempMark) + std::string(suffix);
}

std::string KeptName(std::string_view target, std::string_view suffix) {
  return std::string(target) + std::string(kKeptMark) + std::string(suffix);
}

bool IsOwnTempName(std::string_view name) {
  // Keeps the subtraction below from wrapping and leaves at least one character for the target.
  // "A.SVY.askwrite-abc123" has 21 characters, so mark is 21 - 6 - 10 = 5 and the target is
  // "A.SVY".
  if (name.size() <= kTempMark.size() + kSuffixLength) return false;
  const std::size_t mark = name.size() - kSuffixLength - kTempMark.size();
  return name.substr(mark, kTempMark.size()) == kTempMark && IsNameSuffix(name.substr(mark + kTempMark.size())) &&
         IsOwnKind(name.substr(0, mark));
}

namespace {

// Calls each with every name in the directory.
template <typename Each>
void ForEachName(int dirFd, Each each) {
  // Opened anew because closedir closes the descriptor it was given; the caller's dirFd stays open
  // with its own read position.
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) each(std::string_view(entry->d_name));
  ::closedir(dir);
}

}  // namespace

std::vector<std::string> ListJournals(int dirFd) {
  std::vector<std::string> journals;
  ForEachName(dirFd, [&](std::string_view name) {
    if (IsJournalName(name) || name == kOldJournalName) journals.emplace_back(name);
  });
  return journals;
}

void RemoveStaleTemps(int dirFd, const std::set<std::string, std::less<>>& keep) {
  const uid_t user = ::geteuid();
  ForEachName(dirFd, [&](std::string_view name) {
    if (!IsOwnTempName(name) || keep.contains(name)) return;
    const std::string path(name);
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from stalling the scan.
    const int fd = ::openat(dirFd, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    // The lock is tried last and without waiting, so a file locked elsewhere is passed over;
    // closing fd releases it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == user && info.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, path.c_str(), 0);
    ::close(fd);
  });
}
