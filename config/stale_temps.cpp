#include "config/stale_temps.h"

#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kTempMark = ".askwrite-";

bool IsTempSuffix(std::string_view suffix) {
  if (suffix.size() != 6) return false;
  for (char c : suffix)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

std::string TempTemplateFor(const std::string& hostTarget) {
  return hostTarget + std::string(kTempMark) + "XXXXXX";
}

void RemoveStaleTemps(const std::string& hostTarget) {
  const std::size_t slash = hostTarget.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : hostTarget.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? "" : directory;
  const std::string base = (slash == std::string::npos ? hostTarget : hostTarget.substr(slash + 1)) + std::string(kTempMark);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != base.size() + 6 || name.substr(0, base.size()) != base) continue;
    if (!IsTempSuffix(name.substr(base.size()))) continue;
    const std::string path = prefix + std::string(name);
    // A writer that is still alive holds an flock on its temporary file;
    // only a file whose lock we get is left over from a run that is gone.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}
