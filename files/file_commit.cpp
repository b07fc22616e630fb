#include "files/file_commit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/commit_journal.h"
#include "files/regular_file.h"
#include "files/stale_temps.h"

namespace {

// --- What RemoveLiveTemporaries undoes. A signal handler may read it at any
// moment, so the names are fixed before an entry's state says its file is
// on disk, and each file and its state change together while signals are
// held.
enum EntryState : int {
  kNothing = 0,   // no file of this entry on disk
  kStaged = 1,    // its temporary file is on disk, the target is unchanged
  kReplaced = 2,  // the target holds the new file
  kSettled = 3,   // nothing left to undo
};
enum Phase : int {
  kStaging = 0,    // before the last rename: undoing puts the old set back
  kCommitted = 1,  // the last rename is done: nothing is ever put back
};

struct LiveEntry {
  volatile sig_atomic_t state = kNothing;
  volatile sig_atomic_t keptOnDisk = 0;  // the old target is linked under its kept name
  int dirFd = -1;
  bool hadOld = false;
  const char* target = nullptr;
  const char* temp = nullptr;
  const char* kept = nullptr;
};

struct LiveCommit {
  LiveEntry* entries = nullptr;
  std::size_t count = 0;
  const int* dirFds = nullptr;
  std::size_t dirCount = 0;
  volatile sig_atomic_t phase = kStaging;
  volatile sig_atomic_t journals = 0;  // the first directories that hold the journal
};

// The commit under way: the one thing outside a commit, as the end
// clean-up of a signal must reach it.
std::atomic<LiveCommit*> liveCommit{nullptr};
static_assert(std::atomic<LiveCommit*>::is_always_lock_free);

// Blocks every signal that can be caught while a file and its entry change
// together, so the end clean-up never sees one without the other.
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

// Puts the old set back when the commit has not passed its last rename,
// then removes the kept old files, the temporary files and the journals;
// the last target's temporary file goes after the journals, so a kill in
// between leaves a journal that still says "roll back". Async-signal safe.
void Undo(LiveCommit& c) {
  if (c.phase != kCommitted) {
    for (std::size_t i = c.count; i-- > 0;) {
      LiveEntry& e = c.entries[i];
      if (e.state != kReplaced) continue;
      const int done = e.hadOld ? ::renameat(e.dirFd, e.kept, e.dirFd, e.target) : ::unlinkat(e.dirFd, e.target, 0);
      if (done != 0) return;  // the journal stays: the next run puts the old file back
      e.keptOnDisk = 0;
      e.state = kSettled;
    }
    for (std::size_t d = 0; d < c.dirCount; ++d) ::fsync(c.dirFds[d]);
  }
  for (std::size_t i = 0; i < c.count; ++i) {
    LiveEntry& e = c.entries[i];
    if (e.keptOnDisk) ::unlinkat(e.dirFd, e.kept, 0);
    e.keptOnDisk = 0;
    if (i + 1 < c.count && e.state == kStaged) ::unlinkat(e.dirFd, e.temp, 0);
    if (i + 1 < c.count) e.state = kSettled;
  }
  for (sig_atomic_t d = 0; d < c.journals; ++d) ::unlinkat(c.dirFds[d], kJournalName, 0);
  c.journals = 0;
  if (c.count > 0 && c.entries[c.count - 1].state == kStaged) ::unlinkat(c.entries[c.count - 1].dirFd, c.entries[c.count - 1].temp, 0);
  if (c.count > 0) c.entries[c.count - 1].state = kSettled;
}

std::string Reason(int error) {
  if (error == ELOOP) return "a directory on the way is a symbolic link";
  return std::strerror(error);
}

std::string DirectoryOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return hostPath.substr(0, slash + 1);
}

std::string NameOf(const std::string& hostPath) {
  const std::size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// Opens dir: root as it is, each directory below it without following a
// symbolic link (O_NOFOLLOW on each step). Returns the descriptor or -errno.
int OpenDirectory(const std::string& dir, const std::string& root) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
  if (root.empty()) {
    const int fd = ::open(dir.c_str(), kFlags);
    return fd < 0 ? -errno : fd;
  }
  std::string rest = dir;
  if (root != "." || dir.starts_with("./")) {
    if (!dir.starts_with(root)) return -EINVAL;
    rest = dir.substr(root.size());
  } else if (dir == ".") {
    rest.clear();
  }
  int fd = ::open(root.c_str(), kFlags);
  if (fd < 0) return -errno;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string part = rest.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    const int next = ::openat(fd, part.c_str(), kFlags | O_NOFOLLOW);
    int error = errno;
    struct stat st{};
    if (next < 0 && error == ENOTDIR && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
      error = ELOOP;
    ::close(fd);
    if (next < 0) return -error;
    fd = next;
  }
  return fd;
}

// The directory's absolute path, for the journal.
std::string AbsolutePath(int dirFd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirFd);
  const ssize_t n = ::readlink(link, path, sizeof path);
  return n > 0 && static_cast<std::size_t>(n) < sizeof path ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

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

bool Exists(int dirFd, const std::string& name) {
  struct stat st{};
  return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// 0 when name is gone (or was never there), else the error.
int Remove(int dirFd, const std::string& name) {
  return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT ? 0 : errno;
}

// A copy of the old target under its kept name, flushed to the disk: for
// file systems without hard links.
int CopyOld(int dirFd, const std::string& target, const std::string& kept) {
  const int from = ::openat(dirFd, target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (from < 0) return errno;
  struct stat st{};
  const int to = ::fstat(from, &st) == 0
                     ? ::openat(dirFd, kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777)
                     : -1;
  if (to < 0) {
    const int error = errno;
    ::close(from);
    return error;
  }
  int error = ::fchmod(to, st.st_mode & 07777) != 0 ? errno : 0;
  char buffer[65536];
  while (error == 0) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    error = WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (error == 0 && ::fsync(to) != 0) error = errno;
  if (::close(to) != 0 && error == 0) error = errno;
  ::close(from);
  if (error != 0) ::unlinkat(dirFd, kept.c_str(), 0);
  return error;
}

// Lets a commit of many files hold a descriptor for each: up to the
// system's own limit.
void AllowOpenFiles(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min<rlim_t>(limit.rlim_max, wanted);
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// --- Earlier commits' journals.

struct HeldDirectory {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
};

std::string ReadJournal(int dirFd, int& error) {
  const int fd = ::openat(dirFd, kJournalName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  error = fd < 0 ? errno : 0;
  std::string bytes;
  char buffer[65536];
  while (fd >= 0) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (fd >= 0) ::close(fd);
  return bytes;
}

// The journal's directories, open and locked: those already held are
// taken from held, the others opened and locked here (and added to
// opened, for the caller to close).
int OpenJournalDirectories(const Journal& journal, int here, const std::vector<HeldDirectory>& held,
                           std::vector<int>& fds, std::vector<int>& opened) {
  struct stat hereStat{};
  ::fstat(here, &hereStat);
  for (const std::string& path : journal.directories) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st{};
    ::fstat(fd, &st);
    int use = -1;
    if (st.st_dev == hereStat.st_dev && st.st_ino == hereStat.st_ino) use = here;
    for (const HeldDirectory& h : held)
      if (h.dev == st.st_dev && h.ino == st.st_ino) use = h.fd;
    if (use >= 0) {
      ::close(fd);
      fds.push_back(use);
      continue;
    }
    opened.push_back(fd);
    fds.push_back(fd);
    if (const int error = LockDirectory(fd)) return error;
  }
  return 0;
}

// Rolls the journal's commit back: each target whose temporary file is
// gone gets its kept old file back (or goes, when it had none).
int RollJournalBack(const Journal& journal, const std::vector<int>& fds, std::string& failed) {
  for (std::size_t i = journal.files.size(); i-- > 0;) {
    const JournalFile& f = journal.files[i];
    const int fd = fds[f.directory];
    if (Exists(fd, f.temp)) continue;
    int error = 0;
    if (f.kept.empty()) error = Remove(fd, f.target);
    else if (Exists(fd, f.kept) && ::renameat(fd, f.kept.c_str(), fd, f.target.c_str()) != 0) error = errno;
    if (error != 0) {
      failed = f.target + ": " + Reason(error);
      return error;
    }
  }
  for (const int fd : fds) ::fsync(fd);
  return 0;
}

// Removes what the journal's commit left once the targets hold one whole
// set: the kept old files and temporary files, then the journals, then the
// last temporary file.
void TidyJournal(const Journal& journal, const std::vector<int>& fds) {
  for (std::size_t i = 0; i < journal.files.size(); ++i) {
    const JournalFile& f = journal.files[i];
    if (!f.kept.empty()) Remove(fds[f.directory], f.kept);
    if (i + 1 < journal.files.size()) Remove(fds[f.directory], f.temp);
  }
  for (const int fd : fds) Remove(fd, kJournalName);
  for (const int fd : fds) ::fsync(fd);
  const JournalFile& last = journal.files.back();
  Remove(fds[last.directory], last.temp);
}

std::string TargetList(const Journal& journal) {
  std::string list;
  for (const JournalFile& f : journal.files) {
    if (list.size() > 200) return list + ", ...";
    list += (list.empty() ? "" : ", ") + f.target;
  }
  return list;
}

// Finishes or rolls back the commit whose journal is in the directory.
// Returns 0 (with what was done in said, when there was a journal) or the
// error that left it in place.
int RecoverJournal(int dirFd, const std::string& shownDir, const std::vector<HeldDirectory>& held, std::string& said) {
  int error = 0;
  const std::string bytes = ReadJournal(dirFd, error);
  if (error == ENOENT) return 0;
  if (error != 0) {
    said = shownDir + kJournalName + ": " + Reason(error);
    return error;
  }
  const std::optional<Journal> parsed = ParseJournal(bytes);
  if (!parsed) {
    // Cut off while it was written: no target had been replaced.
    Remove(dirFd, kJournalName);
    ::fsync(dirFd);
    said = shownDir + ": a save that was cut off before it replaced a file was rolled back";
    return 0;
  }
  const Journal& journal = *parsed;
  std::vector<int> fds, opened;
  error = OpenJournalDirectories(journal, dirFd, held, fds, opened);
  const JournalFile& last = journal.files.back();
  const bool forward = error == 0 && !Exists(fds[last.directory], last.temp);
  std::string failed;
  if (error == 0 && !forward) error = RollJournalBack(journal, fds, failed);
  if (error == 0) {
    TidyJournal(journal, fds);
    said = shownDir + ": a save that was cut off was " +
           (forward ? "finished; the new files are in place (" : "rolled back; the old files are in place (") +
           TargetList(journal) + ")";
  } else {
    said = shownDir + ": a save that was cut off could not be finished or rolled back: " +
           (failed.empty() ? Reason(error) : failed);
  }
  for (const int fd : opened) ::close(fd);
  return error;
}

// --- The commit.

struct Directory {
  std::string path;  // as the targets name it
  std::string root;
  std::string shown;  // the directory part of the first target's shown path
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  std::size_t firstFile = 0;
};

struct Staged {
  std::size_t dir = 0;
  std::string target;  // its name in the directory
  std::string temp;
  std::string kept;    // the name the old target is kept under
  mode_t mode = 0;
  int fd = -1;      // the temporary file, open for writing until the close step
  int lockFd = -1;  // holds the temporary file's flock until the commit ends
};

std::string ShownDirectory(const FileToWrite& file) {
  const std::string shown = file.shownPath.empty() ? file.hostPath : file.shownPath;
  const std::size_t cut = shown.find_last_of(file.shownPath.empty() ? "/" : "\\/:");
  return cut == std::string::npos ? std::string() : shown.substr(0, cut + 1);
}

class Commit {
 public:
  Commit(const std::vector<FileToWrite>& files, const CommitOptions& options)
      : files_(files), options_(options), staged_(files.size()), live_(files.size()), random_(std::random_device{}()) {}
  ~Commit();
  Commit(const Commit&) = delete;
  Commit& operator=(const Commit&) = delete;

  CommitResult Run();

 private:
  bool Fail(CommitStep step, std::size_t file, int error, const std::string& reason = {});
  int Fault(CommitStep step, std::size_t file) const { return options_.fault ? options_.fault(step, file) : 0; }
  std::string Shown(std::size_t file) const {
    return files_[file].shownPath.empty() ? files_[file].hostPath : files_[file].shownPath;
  }
  bool OpenDirectories();
  bool LockDirectories();
  bool RecoverEarlier();
  void Publish();
  bool Stage();
  bool Inspect(std::size_t i);
  bool CreateTemp(std::size_t i);
  bool WriteTemp(std::size_t i);
  bool WriteJournals();
  bool KeepOldFiles();
  bool KeepOld(std::size_t i);
  bool Replace();
  void RollBack(std::size_t failed);
  void Discard();
  void SyncDirectories();
  void Finish();

  const std::vector<FileToWrite>& files_;
  const CommitOptions& options_;
  CommitResult result_;
  std::vector<Directory> dirs_;
  std::vector<int> dirFds_;
  std::vector<Staged> staged_;
  std::vector<LiveEntry> live_;
  LiveCommit published_;
  std::mt19937 random_;
};

Commit::~Commit() {
  // A commit left by an exception (the run ended inside whenStaged) is
  // undone here unless the end clean-up has done it already.
  LiveCommit* expected = &published_;
  if (liveCommit.compare_exchange_strong(expected, nullptr)) Undo(published_);
  for (Staged& s : staged_) {
    if (s.fd >= 0) ::close(s.fd);
    if (s.lockFd >= 0) ::close(s.lockFd);
  }
  for (Directory& d : dirs_)
    if (d.fd >= 0) ::close(d.fd);  // releases the directory's lock
}

bool Commit::Fail(CommitStep step, std::size_t file, int error, const std::string& reason) {
  result_.error = error;
  result_.step = step;
  result_.file = file;
  result_.message = Shown(file) + ": " + (reason.empty() ? Reason(error) : reason);
  return false;
}

// Each target directory opened once, below its root without following a
// link; a directory that two targets share is one entry.
bool Commit::OpenDirectories() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const std::string path = DirectoryOf(files_[i].hostPath);
    staged_[i].target = NameOf(files_[i].hostPath);
    if (!dirs_.empty() && dirs_.back().path == path && dirs_.back().root == files_[i].root) {
      staged_[i].dir = dirs_.size() - 1;
      continue;
    }
    const int fd = OpenDirectory(path, files_[i].root);
    if (fd < 0) return Fail(CommitStep::Lock, i, -fd);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      return Fail(CommitStep::Lock, i, error);
    }
    const auto known = std::find_if(dirs_.begin(), dirs_.end(),
                                    [&](const Directory& d) { return d.dev == st.st_dev && d.ino == st.st_ino; });
    if (known != dirs_.end()) {
      ::close(fd);
      staged_[i].dir = static_cast<std::size_t>(known - dirs_.begin());
      continue;
    }
    dirs_.push_back({path, files_[i].root, ShownDirectory(files_[i]), fd, st.st_dev, st.st_ino, i});
    staged_[i].dir = dirs_.size() - 1;
  }
  for (const Directory& d : dirs_) dirFds_.push_back(d.fd);
  return true;
}

// Each target directory locked once, in one order, so two commits never
// wait for each other crosswise.
bool Commit::LockDirectories() {
  std::vector<const Directory*> order;
  for (const Directory& d : dirs_) order.push_back(&d);
  std::sort(order.begin(), order.end(),
            [](const Directory* a, const Directory* b) { return a->dev != b->dev ? a->dev < b->dev : a->ino < b->ino; });
  for (const Directory* d : order) {
    int error = Fault(CommitStep::Lock, d->firstFile);
    if (error == 0) error = LockDirectory(d->fd);
    if (error == EWOULDBLOCK) return Fail(CommitStep::Lock, d->firstFile, error, "another program is saving in this directory");
    if (error != 0) return Fail(CommitStep::Lock, d->firstFile, error);
  }
  return true;
}

// An earlier commit's journal is finished or rolled back, and the
// temporary files of killed runs go: one pass over each directory.
bool Commit::RecoverEarlier() {
  std::vector<HeldDirectory> held;
  for (const Directory& d : dirs_) held.push_back({d.fd, d.dev, d.ino});
  std::vector<std::set<std::string, std::less<>>> targets(dirs_.size());
  for (const Staged& s : staged_) targets[s.dir].insert(s.target);
  for (std::size_t i = 0; i < dirs_.size(); ++i) {
    const Directory& d = dirs_[i];
    std::string said;
    int error = Fault(CommitStep::Recover, d.firstFile);
    if (error == 0) error = RecoverJournal(d.fd, d.shown, held, said);
    if (!said.empty()) result_.recovered.push_back(said);
    if (error != 0) return Fail(CommitStep::Recover, d.firstFile, error, said.empty() ? std::string() : said);
    RemoveStaleTemps(d.fd, targets[i]);
  }
  return true;
}

void Commit::Publish() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    live_[i].dirFd = dirs_[staged_[i].dir].fd;
    live_[i].target = staged_[i].target.c_str();
  }
  published_.entries = live_.data();
  published_.count = live_.size();
  published_.dirFds = dirFds_.data();
  published_.dirCount = dirFds_.size();
  liveCommit.store(&published_);
}

// The old target's stat: a missing target has no old file; any other
// error is an error, never "no old file".
bool Commit::Inspect(std::size_t i) {
  Staged& s = staged_[i];
  const int fd = dirs_[s.dir].fd;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  s.mode = 0666 & ~mask;
  struct stat old{};
  int error = Fault(CommitStep::Inspect, i);
  if (error == 0 && ::fstatat(fd, s.target.c_str(), &old, 0) != 0) error = errno;
  if (error == ENOENT) return true;
  if (error != 0) return Fail(CommitStep::Inspect, i, error);
  // Renaming over a directory or a device would fail late, after the other
  // files were replaced; refuse it before anything is written. A file we
  // may not write stays as it is.
  if (S_ISDIR(old.st_mode)) return Fail(CommitStep::Create, i, EISDIR);
  if (!S_ISREG(old.st_mode)) return Fail(CommitStep::Create, i, EINVAL, "not a regular file");
  if (::faccessat(fd, s.target.c_str(), W_OK, 0) != 0) return Fail(CommitStep::Create, i, errno);
  live_[i].hadOld = true;
  s.mode = old.st_mode & 07777;
  return true;
}

// TARGET.askwrite-XXXXXX, created exclusively, with the old file's mode and
// the flock that tells the tidying of other programs its writer is alive.
bool Commit::CreateTemp(std::size_t i) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  Staged& s = staged_[i];
  const int dirFd = dirs_[s.dir].fd;
  int error = Fault(CommitStep::Create, i);
  for (int attempt = 0; error == 0 && attempt < 100; ++attempt) {
    std::string suffix(6, 'x');
    for (char& c : suffix) c = kLetters[random_() % 62];
    SignalsHeld held;
    s.temp = TempName(s.target, suffix);
    s.kept = KeptName(s.target, suffix);
    s.fd = ::openat(dirFd, s.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    error = s.fd < 0 ? errno : 0;
    if (error == EEXIST) continue;
    if (error != 0) break;
    live_[i].temp = s.temp.c_str();
    live_[i].kept = s.kept.c_str();
    live_[i].state = kStaged;
    break;
  }
  if (error == 0 && ::fchmod(s.fd, s.mode) != 0) error = errno;
  if (error == 0) {
    s.lockFd = ::openat(dirFd, s.temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (s.lockFd < 0) error = errno;
    else if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0 && !LocksUnsupported(errno)) error = errno;
  }
  return error == 0 || Fail(CommitStep::Create, i, error);
}

bool Commit::WriteTemp(std::size_t i) {
  Staged& s = staged_[i];
  int error = Fault(CommitStep::Write, i);
  std::size_t put = 0;
  if (error == 0) error = WriteAll(s.fd, files_[i].bytes, &put);
  if (error != 0) {
    result_.partialWrite = put > 0 && put < files_[i].bytes.size();
    return Fail(CommitStep::Write, i, error);
  }
  error = Fault(CommitStep::Fsync, i);
  if (error == 0 && ::fsync(s.fd) != 0) error = errno;
  if (error != 0) return Fail(CommitStep::Fsync, i, error);
  error = Fault(CommitStep::Close, i);
  if (::close(s.fd) != 0 && error == 0) error = errno;
  s.fd = -1;
  return error == 0 || Fail(CommitStep::Close, i, error);
}

// Each new file complete under its temporary name.
bool Commit::Stage() {
  AllowOpenFiles(2 * files_.size() + dirs_.size() + 64);
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (!Inspect(i) || !CreateTemp(i) || !WriteTemp(i)) return false;
  return true;
}

// The same journal in every target directory, flushed, before any target
// is replaced.
bool Commit::WriteJournals() {
  Journal journal;
  for (const Directory& d : dirs_) journal.directories.push_back(AbsolutePath(d.fd));
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const bool kept = live_[i].hadOld && i + 1 < files_.size();
    journal.files.push_back({staged_[i].dir, staged_[i].target, staged_[i].temp, kept ? staged_[i].kept : ""});
  }
  const std::string bytes = JournalBytes(journal);
  for (std::size_t d = 0; d < dirs_.size(); ++d) {
    int error = Fault(CommitStep::Journal, dirs_[d].firstFile);
    if (journal.directories[d].empty() && error == 0) error = ENOENT;
    int fd = -1;
    if (error == 0) {
      SignalsHeld held;
      fd = ::openat(dirs_[d].fd, kJournalName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) error = errno;
      else published_.journals = static_cast<sig_atomic_t>(d + 1);
    }
    if (error == 0) error = WriteAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (fd >= 0 && ::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return Fail(CommitStep::Journal, dirs_[d].firstFile, error, dirs_[d].shown + kJournalName + ": " + Reason(error));
  }
  return true;
}

// The old target kept under its kept name: a hard link, or a copy where the
// file system has no hard links.
bool Commit::KeepOld(std::size_t i) {
  const Staged& s = staged_[i];
  const int fd = dirs_[s.dir].fd;
  const int linkError = Fault(CommitStep::Keep, i);
  SignalsHeld held;
  int error = linkError;
  if (error == 0 && ::linkat(fd, s.target.c_str(), fd, s.kept.c_str(), 0) != 0) error = errno;
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS)
    error = CopyOld(fd, s.target, s.kept);
  if (error == 0) live_[i].keptOnDisk = 1;
  return error == 0 || Fail(CommitStep::Keep, i, error);
}

// Every target but the last is kept, so a failed later rename (or a kill)
// can put the earlier ones back; then the links are flushed.
bool Commit::KeepOldFiles() {
  for (std::size_t i = 0; i + 1 < files_.size(); ++i)
    if (live_[i].hadOld && !KeepOld(i)) return false;
  for (int fd : dirFds_) ::fsync(fd);
  return true;
}

// The targets, in order; the last rename is the commit's point of no
// return.
bool Commit::Replace() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const Staged& s = staged_[i];
    int error = Fault(CommitStep::Rename, i);
    if (error == 0) {
      SignalsHeld held;
      if (::renameat(dirs_[s.dir].fd, s.temp.c_str(), dirs_[s.dir].fd, s.target.c_str()) == 0) {
        live_[i].state = kReplaced;
        if (i + 1 == files_.size()) published_.phase = kCommitted;
        ++result_.replaced;
      } else {
        error = errno;
      }
    }
    if (error != 0) {
      Fail(CommitStep::Rename, i, error);
      RollBack(i);
      return false;
    }
  }
  return true;
}

// Puts the targets before the failed one back, last first, and says which
// file holds what when one could not go back; its kept old file is then
// the sysop's copy, named in the message and never removed.
void Commit::RollBack(std::size_t failed) {
  std::string holds;
  for (std::size_t j = failed; j-- > 0;) {
    LiveEntry& e = live_[j];
    const Staged& s = staged_[j];
    const int fd = dirs_[s.dir].fd;
    int error = Fault(CommitStep::Restore, j);
    if (error == 0) {
      SignalsHeld held;
      const int done = e.hadOld ? ::renameat(fd, s.kept.c_str(), fd, s.target.c_str()) : ::unlinkat(fd, s.target.c_str(), 0);
      if (done == 0) {
        e.keptOnDisk = 0;
        e.state = kSettled;
        --result_.replaced;
      } else {
        error = errno;
      }
    }
    if (error == 0) continue;
    holds += "; " + Shown(j) + " holds the new file (putting the old one back failed: " + Reason(error) + ")";
    e.state = kSettled;
    if (e.keptOnDisk) {
      holds += ", its old content is in " + dirs_[s.dir].path + (dirs_[s.dir].path == "." ? "/" : "") + s.kept;
      e.keptOnDisk = 0;  // the sysop's copy now: never removed
    }
  }
  if (result_.replaced > 0) {
    for (std::size_t j = failed; j < files_.size(); ++j)
      holds += "; " + Shown(j) + (live_[j].hadOld ? " still holds the old file" : " was not written");
    result_.message += holds;
  }
  Discard();
}

void Commit::Discard() {
  SignalsHeld held;
  if (liveCommit.exchange(nullptr) == &published_) Undo(published_);
}

// The renames flushed so they survive a power cut.
void Commit::SyncDirectories() {
  for (const Directory& d : dirs_) {
    int error = Fault(CommitStep::DirectoryFsync, d.firstFile);
    if (error == 0 && ::fsync(d.fd) != 0) error = errno;
    if (error != 0) {
      Fail(CommitStep::DirectoryFsync, d.firstFile, error,
           "the new files are in place, but their directory could not be flushed to the disk: " + Reason(error));
      return;
    }
  }
}

// The kept old files go, then the journals.
void Commit::Finish() {
  Fault(CommitStep::Finish, 0);
  SignalsHeld held;
  if (liveCommit.exchange(nullptr) == &published_) Undo(published_);
}

CommitResult Commit::Run() {
  if (!OpenDirectories() || !LockDirectories() || !RecoverEarlier()) return result_;
  Publish();
  if (!Stage()) {
    Discard();
    return result_;
  }
  if (options_.whenStaged && !options_.whenStaged()) {
    Discard();
    Fail(CommitStep::None, 0, ECANCELED, "the save was cancelled; nothing was replaced");
    return result_;
  }
  if (!WriteJournals() || !KeepOldFiles()) {
    Discard();
    return result_;
  }
  if (!Replace()) return result_;
  SyncDirectories();
  Finish();
  return result_;
}

// Runs the commit clean-up, then lets the signal end the process as it
// would have.
void EndingSignal(int sig) {
  RemoveLiveTemporaries();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

const char* CommitStepName(CommitStep step) {
  switch (step) {
    case CommitStep::None: return "none";
    case CommitStep::Lock: return "lock";
    case CommitStep::Recover: return "recover";
    case CommitStep::Inspect: return "inspect";
    case CommitStep::Create: return "create";
    case CommitStep::Write: return "write";
    case CommitStep::Fsync: return "fsync";
    case CommitStep::Close: return "close";
    case CommitStep::Journal: return "journal";
    case CommitStep::Keep: return "keep";
    case CommitStep::Rename: return "rename";
    case CommitStep::Restore: return "restore";
    case CommitStep::DirectoryFsync: return "directory fsync";
    case CommitStep::Finish: return "finish";
  }
  return "?";
}

void RemoveLiveTemporaries() {
  if (LiveCommit* c = liveCommit.exchange(nullptr)) Undo(*c);
}

CommitResult CommitFiles(const std::vector<FileToWrite>& files, const CommitOptions& options) {
  if (files.empty()) return {};
  Commit commit(files, options);
  return commit.Run();
}

std::vector<std::string> RecoverCommits(const std::vector<std::string>& hostPaths) {
  std::vector<std::string> said;
  std::set<std::string> dirs;
  for (const std::string& hostPath : hostPaths) dirs.insert(DirectoryOf(hostPath));
  for (const std::string& dir : dirs) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;  // nothing there to recover; the caller reports its own errors
    std::string text;
    if (LockDirectory(fd) == 0) {
      struct stat st{};
      ::fstat(fd, &st);
      RecoverJournal(fd, dir, {{fd, st.st_dev, st.st_ino}}, text);
      RemoveStaleTemps(fd, {});
    }
    if (!text.empty()) said.push_back(text);
    ::close(fd);
  }
  return said;
}

void EndCommitsOnSignals() {
  struct sigaction ending{};
  ending.sa_handler = EndingSignal;
  sigfillset(&ending.sa_mask);
  ending.sa_flags = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGCONT || sig == SIGTSTP || sig == SIGTTIN ||
        sig == SIGTTOU || sig == SIGURG || sig == SIGWINCH || sig == SIGXFSZ)
      continue;
    struct sigaction old{};
    if (::sigaction(sig, &ending, &old) != 0) continue;  // not a signal, or reserved by the C library
    if (old.sa_handler == SIG_IGN) ::sigaction(sig, &old, nullptr);  // the caller ignores it (nohup)
  }
  ::signal(SIGXFSZ, SIG_IGN);
}
