#include "files/stale_temps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempMark = ".askwrite-";
constexpr std::string_view kKeptMark = ".askwrite-old-";
constexpr std::size_t kSuffixLength = 6;

bool IsTempSuffix(std::string_view suffix) {
  if (suffix.size() != kSuffixLength) return false;
  for (char c : suffix)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool IsTempName(std::string_view name, const std::set<std::string, std::less<>>& targets) {
  if (name.size() <= kTempMark.size() + kSuffixLength) return false;
  const std::size_t mark = name.size() - kSuffixLength - kTempMark.size();
  return name.substr(mark, kTempMark.size()) == kTempMark && IsTempSuffix(name.substr(mark + kTempMark.size())) &&
         (targets.empty() || targets.contains(name.substr(0, mark)));
}

}  // namespace

std::string TempName(std::string_view target, std::string_view suffix) {
  return std::string(target) + std::string(kTempMark) + std::string(suffix);
}

std::string KeptName(std::string_view target, std::string_view suffix) {
  return std::string(target) + std::string(kKeptMark) + std::string(suffix);
}

void RemoveStaleTemps(int dirFd, const std::set<std::string, std::less<>>& targets) {
  const int scanFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scanFd < 0) return;
  DIR* dir = ::fdopendir(scanFd);
  if (dir == nullptr) {
    ::close(scanFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTempName(entry->d_name, targets)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}
