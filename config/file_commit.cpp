#include "config/file_commit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/stale_temps.h"

namespace {

// --- The live list: what RemoveLiveTemporaries undoes. Fixed buffers, so
// the end clean-up may read them from a signal handler at any moment. A
// slot's paths are written while signals are held and before its state
// says it is in use.
enum LiveState : int {
  kFree = 0,
  kTemporary = 1,    // a temporary file: remove it
  kKeptOld = 2,      // an old target kept while the target is unchanged: remove the link
  kKeptReplaced = 3, // an old target kept after the target was replaced: put it back
};

constexpr int kLiveSlots = 16;
constexpr std::size_t kPathBytes = 4096;

struct LiveSlot {
  volatile sig_atomic_t state = kFree;
  char temp[kPathBytes];
  char target[kPathBytes];
};
LiveSlot liveSlots[kLiveSlots];

CommitFault commitFault = nullptr;

// Blocks every signal that can be caught while a file and its entry in the
// live list change together, so the end clean-up never sees one without the
// other.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_{};
};

bool Fits(const std::string& path) { return path.size() < kPathBytes; }

// Call with signals held. Returns the slot, or -1 when the list is full.
int Enlist(const std::string& temp, const std::string& target, LiveState state) {
  for (int i = 0; i < kLiveSlots; ++i) {
    LiveSlot& slot = liveSlots[i];
    if (slot.state != kFree) continue;
    std::memcpy(slot.temp, temp.c_str(), temp.size() + 1);
    std::memcpy(slot.target, target.c_str(), target.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.state = state;
    return i;
  }
  return -1;
}

void SetState(int slot, LiveState state) {
  if (slot >= 0) liveSlots[slot].state = state;
}

int Fault(CommitStep step, std::size_t file) { return commitFault != nullptr ? commitFault(step, file) : 0; }

std::string DirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return hostPath.substr(0, slash + 1);
}

std::string Shown(const FileToWrite& file) { return file.shownPath.empty() ? file.hostPath : file.shownPath; }

// The mode a replacement file gets: the old file's, or what creating a new
// file would give.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

struct Directory {
  std::string path;
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  std::size_t firstFile = 0;
};

struct Staged {
  std::string temp;
  bool tempOnDisk = false;  // created and not yet renamed over the target
  int fd = -1;      // the temporary file, open for writing until the close step
  int lockFd = -1;  // holds the temporary file's flock until the commit ends
  int slot = -1;
  bool oldExists = false;
  std::string kept;  // the old target's temporary name, once kept
  int keptSlot = -1;
  bool replaced = false;
};

// Everything a commit holds; whatever is left is released on every return.
struct CommitState {
  std::vector<Directory> directories;
  std::vector<Staged> staged;
  ~CommitState() {
    for (Staged& s : staged) {
      if (s.fd >= 0) ::close(s.fd);
      if (s.lockFd >= 0) ::close(s.lockFd);
      SetState(s.slot, kFree);
      SetState(s.keptSlot, kFree);
    }
    for (Directory& d : directories)
      if (d.fd >= 0) ::close(d.fd);  // releases the directory's lock
  }
};

constexpr int kLockWaitMilliseconds = 10000;

// Where the file system has no locks for a directory (some network file
// systems), the commit goes on without: the lock only keeps two programs
// apart, and refusing every save there would be worse.
bool LocksUnsupported(int error) { return error == EBADF || error == ENOLCK || error == EOPNOTSUPP || error == EINVAL; }

int LockDirectory(int fd) {
  for (int waited = 0;; waited += 20) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (LocksUnsupported(errno)) return 0;
    if (errno != EWOULDBLOCK || waited >= kLockWaitMilliseconds) return errno;
    const timespec pause{0, 20 * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
}

// A copy of the old target under a temporary name, flushed to the disk:
// for file systems without hard links.
int CopyOld(const std::string& target, std::string& kept) {
  const int from = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return errno;
  std::string name = TempTemplateFor(target);
  const int to = ::mkostemp(name.data(), O_CLOEXEC);
  if (to < 0) {
    const int error = errno;
    ::close(from);
    return error;
  }
  int error = 0;
  struct stat st{};
  if (::fstat(from, &st) != 0 || ::fchmod(to, st.st_mode & 07777) != 0) error = errno;
  char buffer[65536];
  while (error == 0) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    for (ssize_t put = 0; error == 0 && put < n;) {
      const ssize_t w = ::write(to, buffer + put, static_cast<std::size_t>(n - put));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) error = w < 0 ? errno : EIO;
      else put += w;
    }
  }
  if (error == 0 && ::fsync(to) != 0) error = errno;
  if (::close(to) != 0 && error == 0) error = errno;
  ::close(from);
  if (error != 0) {
    ::unlink(name.c_str());
    return error;
  }
  kept = name;
  return 0;
}

// The old target kept under a free temporary name beside it: a hard link,
// or a copy where the file system has no hard links. linkError, when not 0,
// stands for the error of the link (the test seam).
int KeepOld(const std::string& target, std::string& kept, int linkError) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  int error = linkError != 0 ? linkError : EEXIST;
  for (int attempt = 0; linkError == 0 && attempt < 100; ++attempt) {
    std::string name = TempTemplateFor(target);
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[random() % 62];
    if (::link(target.c_str(), name.c_str()) == 0) {
      kept = name;
      return 0;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS)
    return CopyOld(target, kept);
  return error;
}

std::string Reason(int error) { return std::strerror(error); }

// Removes the temporary files and the links of kept old targets that are
// not needed any more: after a failure, or once every target is replaced.
void Discard(Staged& s) {
  SignalsHeld held;
  if (s.tempOnDisk) ::unlink(s.temp.c_str());
  s.tempOnDisk = false;
  SetState(s.slot, kFree);
  s.slot = -1;
  if (s.keptSlot >= 0) ::unlink(s.kept.c_str());
  SetState(s.keptSlot, kFree);
  s.keptSlot = -1;
}

}  // namespace

const char* CommitStepName(CommitStep step) {
  switch (step) {
    case CommitStep::None: return "none";
    case CommitStep::Lock: return "lock";
    case CommitStep::Create: return "create";
    case CommitStep::Write: return "write";
    case CommitStep::Fsync: return "fsync";
    case CommitStep::Close: return "close";
    case CommitStep::Keep: return "keep";
    case CommitStep::Rename: return "rename";
    case CommitStep::Restore: return "restore";
    case CommitStep::DirectoryFsync: return "directory fsync";
  }
  return "?";
}

void SetCommitFaultForTesting(CommitFault fault) { commitFault = fault; }

void RemoveLiveTemporaries() {
  // Old targets first: a target replaced while a later one was not gets
  // its old file back, so the set on disk is the old one. Should that fail,
  // the old file stays under its temporary name rather than being lost.
  for (LiveSlot& slot : liveSlots)
    if (slot.state == kKeptReplaced) {
      ::rename(slot.temp, slot.target);
      slot.state = kFree;
    }
  for (LiveSlot& slot : liveSlots)
    if (slot.state == kTemporary || slot.state == kKeptOld) {
      ::unlink(slot.temp);
      slot.state = kFree;
    }
}

CommitResult CommitFiles(const std::vector<FileToWrite>& files, const std::function<bool()>& whenStaged) {
  CommitResult result;
  CommitState state;
  state.staged.resize(files.size());
  const auto fail = [&](CommitStep step, std::size_t file, int error, const std::string& reason = {}) {
    result.error = error;
    result.step = step;
    result.file = file;
    result.message = Shown(files[file]) + ": " + (reason.empty() ? Reason(error) : reason);
    return result;
  };
  const auto discardAll = [&] {
    for (Staged& s : state.staged) Discard(s);
  };

  // Lock each target directory once, in one order, so two commits never
  // wait for each other crosswise.
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!Fits(files[i].hostPath) || !Fits(TempTemplateFor(files[i].hostPath)))
      return fail(CommitStep::Create, i, ENAMETOOLONG);
    Directory d;
    d.path = DirectoryOf(files[i].hostPath);
    d.firstFile = i;
    d.fd = ::open(d.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d.fd < 0) return fail(CommitStep::Lock, i, errno);
    struct stat st{};
    if (::fstat(d.fd, &st) != 0) {
      const int error = errno;
      ::close(d.fd);
      return fail(CommitStep::Lock, i, error);
    }
    d.dev = st.st_dev;
    d.ino = st.st_ino;
    const bool known = std::any_of(state.directories.begin(), state.directories.end(),
                                   [&](const Directory& o) { return o.dev == d.dev && o.ino == d.ino; });
    if (known) {
      ::close(d.fd);
      continue;
    }
    state.directories.push_back(d);
  }
  std::vector<Directory*> order;
  for (Directory& d : state.directories) order.push_back(&d);
  std::sort(order.begin(), order.end(),
            [](const Directory* a, const Directory* b) { return a->dev != b->dev ? a->dev < b->dev : a->ino < b->ino; });
  for (Directory* d : order) {
    int error = Fault(CommitStep::Lock, d->firstFile);
    if (error == 0) error = LockDirectory(d->fd);
    if (error == EWOULDBLOCK) return fail(CommitStep::Lock, d->firstFile, error, "another program is saving in this directory");
    if (error != 0) return fail(CommitStep::Lock, d->firstFile, error);
  }

  // Each new file complete under its temporary name.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileToWrite& file = files[i];
    Staged& s = state.staged[i];
    int error = Fault(CommitStep::Create, i);
    mode_t mode = NewFileMode();
    struct stat old{};
    if (error == 0 && ::stat(file.hostPath.c_str(), &old) == 0) {
      // Renaming over a directory or a device would fail late, after the
      // other files were replaced; refuse it before anything is written.
      // A file we may not write stays as it is.
      if (S_ISDIR(old.st_mode)) {
        error = EISDIR;
      } else if (!S_ISREG(old.st_mode)) {
        discardAll();
        return fail(CommitStep::Create, i, EINVAL, "not a regular file");
      } else if (::access(file.hostPath.c_str(), W_OK) != 0) {
        error = errno;
      }
      s.oldExists = true;
      mode = old.st_mode & 07777;
    }
    if (error == 0) {
      SignalsHeld held;
      std::string name = TempTemplateFor(file.hostPath);
      const int fd = ::mkostemp(name.data(), O_CLOEXEC);
      if (fd < 0) {
        error = errno;
      } else {
        s.fd = fd;
        s.temp = name;
        s.tempOnDisk = true;
        s.slot = Enlist(name, file.hostPath, kTemporary);
        if (s.slot < 0) error = EMFILE;
      }
    }
    if (error == 0 && ::fchmod(s.fd, mode) != 0) error = errno;
    if (error == 0) {
      // The lock that tells the tidying of other programs that this
      // temporary file's writer is alive; nobody else has the new file yet.
      s.lockFd = ::open(s.temp.c_str(), O_RDONLY | O_CLOEXEC);
      if (s.lockFd < 0) error = errno;
      else if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0 && !LocksUnsupported(errno)) error = errno;
    }
    if (error != 0) {
      discardAll();
      return fail(CommitStep::Create, i, error);
    }

    error = Fault(CommitStep::Write, i);
    std::size_t put = 0;
    while (error == 0 && put < file.bytes.size()) {
      const ssize_t n = ::write(s.fd, file.bytes.data() + put, file.bytes.size() - put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) error = errno;
      else if (n == 0) error = EIO;
      else put += static_cast<std::size_t>(n);
    }
    if (error != 0) {
      result.partialWrite = put > 0 && put < file.bytes.size();
      discardAll();
      return fail(CommitStep::Write, i, error);
    }

    error = Fault(CommitStep::Fsync, i);
    if (error == 0 && ::fsync(s.fd) != 0) error = errno;
    if (error != 0) {
      discardAll();
      return fail(CommitStep::Fsync, i, error);
    }

    error = Fault(CommitStep::Close, i);
    if (::close(s.fd) != 0 && error == 0) error = errno;
    s.fd = -1;
    if (error != 0) {
      discardAll();
      return fail(CommitStep::Close, i, error);
    }
  }

  if (whenStaged && !whenStaged()) {
    discardAll();
    return fail(CommitStep::None, 0, ECANCELED, "the save was cancelled; nothing was replaced");
  }

  // The targets, in order. Every target but the last is kept first, so a
  // failed later rename can put the earlier ones back.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileToWrite& file = files[i];
    Staged& s = state.staged[i];
    CommitStep step = CommitStep::Keep;
    int error = 0;
    if (s.oldExists && i + 1 < files.size()) {
      const int linkError = Fault(CommitStep::Keep, i);
      {
        SignalsHeld held;
        std::string kept;
        error = KeepOld(file.hostPath, kept, linkError);
        if (error == 0) {
          s.kept = kept;
          s.keptSlot = Enlist(kept, file.hostPath, kKeptOld);
          if (s.keptSlot < 0) error = EMFILE;
        }
      }
    }
    if (error == 0) {
      step = CommitStep::Rename;
      error = Fault(CommitStep::Rename, i);
      if (error == 0) {
        SignalsHeld held;
        if (::rename(s.temp.c_str(), file.hostPath.c_str()) == 0) {
          s.replaced = true;
          s.tempOnDisk = false;
          SetState(s.slot, kFree);
          s.slot = -1;
          SetState(s.keptSlot, kKeptReplaced);
          ++result.replaced;
        } else {
          error = errno;
        }
      }
    }
    if (error == 0) continue;

    // Put the earlier targets back, last first.
    fail(step, i, error);
    std::string holds;
    for (std::size_t j = i; j-- > 0;) {
      Staged& earlier = state.staged[j];
      int restoreError = Fault(CommitStep::Restore, j);
      if (restoreError == 0) {
        SignalsHeld held;
        const int done = earlier.oldExists ? ::rename(earlier.kept.c_str(), files[j].hostPath.c_str())
                                           : ::unlink(files[j].hostPath.c_str());
        if (done == 0) {
          SetState(earlier.keptSlot, kFree);
          earlier.keptSlot = -1;
          earlier.replaced = false;
          --result.replaced;
        } else {
          restoreError = errno;
        }
      }
      if (restoreError == 0) continue;
      holds += "; " + Shown(files[j]) + " holds the new file (putting the old one back failed: " + Reason(restoreError) + ")";
      if (earlier.keptSlot >= 0) {
        holds += ", its old content is in " + earlier.kept;
        SetState(earlier.keptSlot, kFree);  // the sysop's copy now: never removed
        earlier.keptSlot = -1;
      }
    }
    if (result.replaced > 0) {
      for (std::size_t j = i; j < files.size(); ++j)
        holds += "; " + Shown(files[j]) + (state.staged[j].oldExists ? " still holds the old file" : " was not written");
      result.message += holds;
    }
    discardAll();
    return result;
  }

  // Every target replaced: the kept old files go, the directories are
  // flushed so the renames survive a power cut.
  discardAll();
  for (const Directory& d : state.directories) {
    int error = Fault(CommitStep::DirectoryFsync, d.firstFile);
    if (error == 0 && ::fsync(d.fd) != 0) error = errno;
    if (error != 0) {
      fail(CommitStep::DirectoryFsync, d.firstFile, error,
           "the new files are in place, but their directory could not be flushed to the disk: " + Reason(error));
      break;
    }
  }
  for (const FileToWrite& file : files) RemoveStaleTemps(file.hostPath);
  return result;
}
