#include "files/file_commit.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/commit_journal.h"
#include "files/regular_file.h"
#include "files/stale_temps.h"

namespace {

constexpr char kTempMark[] = ".askwrite-";
constexpr char kKeptMark[] = ".askwrite-old-";
constexpr std::size_t kSuffixLength = 6;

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

// One target of a commit: what the journal says of it and what the end
// clean-up needs. Its temporary and kept-old names are built from the
// target and the suffix where they are needed, so a commit of many files
// keeps only the name.
struct Entry {
  volatile sig_atomic_t state = kNothing;
  volatile sig_atomic_t keptOnDisk = 0;  // the old target is linked under its kept name
  const char* target = nullptr;          // in the commit's NameStore: never moves
  std::uint64_t newIno = 0;
  std::uint64_t newTime = 0;  // modification time, nanoseconds
  std::uint64_t oldIno = 0;   // 0: the target had no old file
  std::uint64_t oldTime = 0;
  std::uint16_t dir = 0;
  char suffix[kSuffixLength] = {};  // without a NUL: 56 bytes a target
  bool hadOld() const { return oldIno != 0; }
};
static_assert(sizeof(Entry) <= 56);

struct LiveCommit {
  Entry* entries = nullptr;
  std::size_t count = 0;
  const int* dirFds = nullptr;
  std::size_t dirCount = 0;
  volatile sig_atomic_t phase = kStaging;
  volatile sig_atomic_t journals = 0;  // the first directories that hold the journal
  char journal[sizeof kJournalPrefix + kSuffixLength] = {};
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

// TARGET + mark + the six letters, built without allocating (async-signal
// safe). A target is at most 235 bytes (IsPlainTarget), so the name fits.
struct EntryName {
  char text[256];
  EntryName(const char* target, const char* mark, const char (&suffix)[kSuffixLength]) {
    std::size_t n = 0;
    for (const char* p : {target, mark})
      for (; *p != '\0' && n + 1 < sizeof text; ++p) text[n++] = *p;
    for (std::size_t i = 0; i < kSuffixLength && n + 1 < sizeof text; ++i) text[n++] = suffix[i];
    text[n] = '\0';
  }
  operator const char*() const { return text; }
};

// Puts the old set back when the commit has not passed its last rename,
// then removes the kept old files, the temporary files and the journals.
// A kill in between leaves the journal, which the next run decides by the
// last target's inode. Async-signal safe.
void Undo(LiveCommit& c) {
  if (c.phase != kCommitted) {
    for (std::size_t i = c.count; i-- > 0;) {
      Entry& e = c.entries[i];
      if (e.state != kReplaced) continue;
      const int fd = c.dirFds[e.dir];
      const int done = e.hadOld() ? ::renameat(fd, EntryName(e.target, kKeptMark, e.suffix), fd, e.target)
                                  : ::unlinkat(fd, e.target, 0);
      if (done != 0) return;  // the journal stays: the next run puts the old file back
      e.keptOnDisk = 0;
      e.state = kSettled;
    }
    for (std::size_t d = 0; d < c.dirCount; ++d) ::fsync(c.dirFds[d]);
  }
  for (std::size_t i = 0; i < c.count; ++i) {
    Entry& e = c.entries[i];
    if (e.state == kNothing) continue;
    const int fd = c.dirFds[e.dir];
    if (e.keptOnDisk) ::unlinkat(fd, EntryName(e.target, kKeptMark, e.suffix), 0);
    e.keptOnDisk = 0;
    if (e.state == kStaged) ::unlinkat(fd, EntryName(e.target, kTempMark, e.suffix), 0);
    e.state = kSettled;
  }
  for (sig_atomic_t d = 0; d < c.journals; ++d) ::unlinkat(c.dirFds[d], c.journal, 0);
  c.journals = 0;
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

std::string ShownDirectory(const std::string& hostPath, const std::string& shownPath) {
  const std::string shown = shownPath.empty() ? hostPath : shownPath;
  const std::size_t cut = shown.find_last_of(shownPath.empty() ? "/" : "\\/:");
  return cut == std::string::npos ? std::string() : shown.substr(0, cut + 1);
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
    struct stat st {};
    if (next < 0 && error == ENOTDIR && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode))
      error = ELOOP;
    ::close(fd);
    if (next < 0) return -error;
    fd = next;
  }
  return fd;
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

// A copy of the old target under its kept name, flushed to the disk: for
// file systems without hard links.
int CopyOld(int dirFd, const char* target, const char* kept) {
  const int from = ::openat(dirFd, target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (from < 0) return errno;
  struct stat st {};
  const int to =
      ::fstat(from, &st) == 0 ? ::openat(dirFd, kept, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777) : -1;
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
  if (error != 0) ::unlinkat(dirFd, kept, 0);
  return error;
}

std::string RandomSuffix(std::mt19937& random) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(kSuffixLength, 'x');
  for (char& c : suffix) c = kLetters[random() % 62];
  return suffix;
}

// --- Earlier commits' journals.

// A directory a run holds open and locked, where it may act on journals.
struct HeldDirectory {
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string shown;  // how messages name it: "C:\RA\", "out/", "./"
  // Targets here that a journal left in place names: no commit writes them.
  std::set<std::string, std::less<>> blocked;
  // Their temporary files, which the tidying leaves for that journal.
  std::set<std::string, std::less<>> keptTemps;
};

constexpr char kHowToClear[] = "remove it to clear it";

// The journal's bytes, read only once it is known to be the user's own:
// a regular file, not a link, of the user running the program, with no
// other name, not writable by group or others, and not larger than a
// journal can be. ENOENT: it is gone.
Result<std::string> ReadTrustedJournal(int dirFd, const std::string& name) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Error{errno, errno == ELOOP ? "it is a symbolic link" : Reason(errno)};
  struct stat st {};
  std::string reason;
  if (::fstat(fd, &st) != 0)
    reason = Reason(errno);
  else if (!S_ISREG(st.st_mode))
    reason = "it is not a regular file";
  else if (st.st_uid != ::geteuid())
    reason = "it belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  else if ((st.st_mode & 022) != 0)
    reason = "group or others may write it";
  else if (st.st_nlink != 1)
    reason = "it has more than one name";
  else if (static_cast<std::uint64_t>(st.st_size) > kLargestJournal)
    reason = "it is " + std::to_string(st.st_size) + " bytes, more than a journal of this program's holds";
  std::string bytes;
  if (reason.empty()) {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) reason = Reason(errno);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (!reason.empty()) return Error{0, reason};
  return bytes;
}

// A file's modification time in nanoseconds: with its inode, what tells it
// from a later file that got the same inode number.
std::uint64_t TimeOf(const struct stat& st) {
  return static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000u + static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
}

struct FileStat {
  bool exists = false;
  bool regular = false;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint64_t time = 0;
};

FileStat StatName(int dirFd, const std::string& name) {
  struct stat st {};
  if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {true, S_ISREG(st.st_mode), st.st_dev, st.st_ino, TimeOf(st)};
}

// Deals with one journal found in held[here]: acts on it when it can be
// trusted and every directory it names is held, else says why not and
// leaves it, its targets here blocked.
class JournalRecovery {
 public:
  JournalRecovery(std::vector<HeldDirectory>& held, std::size_t here, const std::string& name,
                  std::vector<std::string>& said)
      : held_(held), here_(held[here]), name_(name), said_(said) {}

  // Deals with the journal; a cut-off one only when cutOff says so (quietly
  // when its copy elsewhere was told of), else returns false.
  bool Run(bool cutOff, bool quiet);

 private:
  // Says why the journal is left alone; its targets here are blocked.
  // Returns true: the journal is dealt with.
  bool Leave(const std::string& reason, const std::string& clear = kHowToClear) {
    said_.push_back(here_.shown + name_ + ": not acted on: " + reason + "; " + clear);
    Block();
    return true;
  }
  // The journal stays: no commit replaces its targets here, and their
  // temporary files stay for it.
  void Block() {
    for (const JournalFile& f : journal_.files)
      if (self_ >= 0 && f.directory == static_cast<std::size_t>(self_)) {
        here_.blocked.insert(f.target);
        here_.keptTemps.insert(TempName(f.target, f.suffix));
      }
  }
  bool IsNew(const JournalFile& f) const {
    const FileStat st = StatName(fds_[f.directory], f.target);
    return st.regular && st.ino == f.newIno && st.time == f.newTime && st.dev == journal_.directories[f.directory].dev;
  }
  // Its temporary file is gone and the target doesn't hold its old file
  // (or, with none, is there): renamed, though the target's identity no
  // longer says it is the new file (another program changed it since, or
  // the file system numbered it anew when it was mounted again).
  bool Renamed(const JournalFile& f) const {
    const int fd = fds_[f.directory];
    if (StatName(fd, TempName(f.target, f.suffix)).exists) return false;
    const FileStat target = StatName(fd, f.target);
    const bool untouched = f.oldIno != 0 ? target.exists && target.ino == f.oldIno && target.time == f.oldTime
                                         : !target.exists;
    return !untouched;
  }
  std::string Shown(const JournalFile& f) const {
    return journal_.directories.size() > 1 ? journal_.directories[f.directory].shown + f.target : f.target;
  }
  void RemoveTemp(int fd, const JournalFile& f) const {
    const std::string temp = TempName(f.target, f.suffix);
    const FileStat st = StatName(fd, temp);
    if (st.regular && st.ino == f.newIno && st.time == f.newTime) ::unlinkat(fd, temp.c_str(), 0);
  }
  void CutOff(bool quiet);
  void Act();

  std::vector<HeldDirectory>& held_;
  HeldDirectory& here_;
  const std::string& name_;
  std::vector<std::string>& said_;
  Journal journal_;
  int self_ = -1;         // the journal's number for its own directory
  std::vector<int> fds_;  // the held descriptor of each directory it names
};

bool JournalRecovery::Run(bool cutOff, bool quiet) {
  const Result<std::string> bytes = ReadTrustedJournal(here_.fd, name_);
  if (!bytes && bytes.error().number == ENOENT) return true;  // dealt with already, with its copy elsewhere
  if (!bytes) return Leave(bytes.error().text);
  if (name_ == kOldJournalName) return Leave("it is an earlier version's journal, which this one doesn't act on");
  Result<ParsedJournal> parsed = ParseJournal(*bytes);
  if (!parsed) return Leave(parsed.error().text);
  journal_ = std::move(parsed->journal);
  for (std::size_t d = 0; d < journal_.directories.size(); ++d)
    if (journal_.directories[d].dev == here_.dev && journal_.directories[d].ino == here_.ino)
      self_ = static_cast<int>(d);
  const bool named = !journal_.directories.empty();
  if (named && self_ < 0) return Leave("it was written in another directory (it was moved or copied here)");
  if (parsed->cutOff) {
    if (cutOff) CutOff(quiet);
    return cutOff;
  }
  std::string missing;
  for (const JournalDirectory& d : journal_.directories) {
    const auto at = std::find_if(held_.begin(), held_.end(),
                                 [&](const HeldDirectory& h) { return h.dev == d.dev && h.ino == d.ino; });
    fds_.push_back(at == held_.end() ? -1 : at->fd);
    if (at == held_.end() && missing.empty()) missing = d.shown;
  }
  if (!missing.empty())
    return Leave("it names another directory too, " + missing +
                     ", which this run does not write in (or which no longer exists)",
                 "a save into both directories finishes or rolls it back, or remove it to leave the files as they are");
  Act();
  return true;
}

// Cut off while it was written: no target had been replaced, as the
// journals are complete and flushed before the first rename.
void JournalRecovery::CutOff(bool quiet) {
  for (const JournalFile& f : journal_.files)
    if (self_ >= 0 && f.directory == static_cast<std::size_t>(self_)) RemoveTemp(here_.fd, f);
  ::unlinkat(here_.fd, name_.c_str(), 0);
  ::fsync(here_.fd);
  if (!quiet) said_.push_back(here_.shown + ": a save that was cut off before it replaced a file was rolled back");
}

// Finishes the commit when its last target holds the new file (the last
// rename was done), or holds neither its new nor its old file while its
// temporary file is gone (renamed, then changed by another program), else
// rolls it back; then says what the targets hold, as read from the disk.
void JournalRecovery::Act() {
  const JournalFile& last = journal_.files.back();
  const bool forward = IsNew(last) || Renamed(last);
  std::string failed;
  // A target renamed but no longer the file this save wrote is someone
  // else's now: nothing is put back over it, and the journal stays.
  for (const JournalFile& f : journal_.files)
    if (!forward && failed.empty() && !IsNew(f) && Renamed(f))
      failed = Shown(f) + ": it is no longer the file this save wrote";
  if (!forward && failed.empty()) {
    for (std::size_t i = journal_.files.size(); i-- > 0;) {
      const JournalFile& f = journal_.files[i];
      if (!IsNew(f)) continue;
      const int fd = fds_[f.directory];
      const int done = f.oldIno != 0 ? ::renameat(fd, KeptName(f.target, f.suffix).c_str(), fd, f.target.c_str())
                                     : ::unlinkat(fd, f.target.c_str(), 0);
      if (done != 0) {
        failed = Shown(f) + ": " + Reason(errno);
        break;
      }
    }
    for (const int fd : fds_) ::fsync(fd);
  }
  // The last target, replaced and then changed by another program, is
  // that program's: neither new nor old, and no reason to roll back.
  const bool lastChanged = forward && !IsNew(last);
  std::string newOnes, oldOnes, all;
  for (std::size_t i = 0; i + (lastChanged ? 1 : 0) < journal_.files.size(); ++i) {
    const JournalFile& f = journal_.files[i];
    std::string& list = IsNew(f) ? newOnes : oldOnes;
    list += (list.empty() ? "" : ", ") + Shown(f);
    if (all.size() < 200)
      all += (all.empty() ? "" : ", ") + Shown(f);
    else if (!all.ends_with("..."))
      all += ", ...";
  }
  const std::string changed = lastChanged ? Shown(last) + " was changed by another program since" : "";
  const std::string where = here_.shown.empty() ? "./" : here_.shown;
  if (!failed.empty() || (!newOnes.empty() && !oldOnes.empty())) {
    said_.push_back(where + ": a save that was cut off could not be " + (forward ? "finished" : "rolled back") + " (" +
                    (failed.empty() ? newOnes + " hold the new files, " + oldOnes + " the old ones" : failed) + "); " +
                    here_.shown + name_ + " stays; remove it to leave the files as they are");
    Block();
    return;
  }
  for (const JournalFile& f : journal_.files) {
    const int fd = fds_[f.directory];
    RemoveTemp(fd, f);
    if (f.oldIno != 0) {
      const std::string kept = KeptName(f.target, f.suffix);
      if (StatName(fd, kept).regular) ::unlinkat(fd, kept.c_str(), 0);
    }
  }
  for (const int fd : fds_) ::unlinkat(fd, name_.c_str(), 0);
  for (const int fd : fds_) ::fsync(fd);
  if (all.empty())
    said_.push_back(where + ": a save that was cut off was finished; " + changed);
  else
    said_.push_back(
        where + ": a save that was cut off was " +
        (oldOnes.empty() ? "finished; the new files are in place (" : "rolled back; the old files are in place (") +
        all + ")" + (changed.empty() ? "" : "; " + changed));
}

// Every journal in the held directories, then their stale temporary files.
// The whole journals go first: acting on one removes its copies, also one
// cut off in another directory; a commit cut off while its journals were
// written is told of once.
void RecoverHeld(std::vector<HeldDirectory>& held, std::vector<std::string>& said) {
  std::vector<std::pair<std::size_t, std::string>> cutOff;
  for (std::size_t here = 0; here < held.size(); ++here)
    for (const std::string& name : ListJournals(held[here].fd))
      if (!JournalRecovery(held, here, name, said).Run(false, false)) cutOff.emplace_back(here, name);
  std::set<std::string> told;
  for (const auto& [here, name] : cutOff) JournalRecovery(held, here, name, said).Run(true, !told.insert(name).second);
  for (const HeldDirectory& h : held) RemoveStaleTemps(h.fd, h.keptTemps);
}

// Each directory locked once, in one order, so two commits never wait for
// each other crosswise. Returns the index of the one that failed, with its
// error, or dirs.size().
template <typename Dir>
std::size_t LockInOrder(const std::vector<Dir>& dirs, int& error, const std::function<int(const Dir&)>& fault) {
  std::vector<std::size_t> order(dirs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return dirs[a].dev != dirs[b].dev ? dirs[a].dev < dirs[b].dev : dirs[a].ino < dirs[b].ino;
  });
  for (const std::size_t i : order) {
    error = fault ? fault(dirs[i]) : 0;
    if (error == 0) error = LockDirectory(dirs[i].fd);
    if (error != 0) return i;
  }
  return dirs.size();
}

// --- The commit.

// The names of a commit's targets, in blocks that never move, so the end
// clean-up can read them while more are added.
class NameStore {
 public:
  const char* Add(std::string_view name) {
    if (blocks_.empty() || used_ + name.size() + 1 > kBlock) {
      blocks_.push_back(std::make_unique<char[]>(kBlock));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    at[name.size()] = '\0';
    used_ += name.size() + 1;
    return at;
  }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
};

struct Directory {
  std::string path;  // as the targets name it
  std::string root;
  std::string shown;  // the directory part of the first target's shown path
  int fd = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  std::size_t firstFile = 0;
  std::set<std::string, std::less<>> blocked;  // named by a journal left in place
};

// Where a commit's files come from: a list (Save, -o, ASKWRITE.CFG) or a
// batch asked for one file at a time (-d).
struct FileSource {
  std::size_t count = 0;
  // File i with its directory (index in the planned directories).
  std::function<Result<BatchFile>(std::size_t i, std::size_t& dir)> next;
  // How messages name file i with the target it has.
  std::function<std::string(std::size_t i, const char* target)> shown;
};

class Commit {
 public:
  Commit(std::vector<Directory> dirs, FileSource source, const CommitOptions& options)
      : dirs_(std::move(dirs)), source_(std::move(source)), options_(options), random_(std::random_device{}()) {}
  ~Commit();
  Commit(const Commit&) = delete;
  Commit& operator=(const Commit&) = delete;

  CommitResult Run();
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  bool Fail(CommitStep step, std::size_t file, int error, const std::string& reason = {});
  int Fault(CommitStep step, std::size_t file) const { return options_.fault ? options_.fault(step, file) : 0; }
  std::string Shown(std::size_t file) const {
    return source_.shown(file, file < entries_.size() ? entries_[file].target : nullptr);
  }
  bool OpenDirectories();
  bool LockDirectories();
  bool RecoverEarlier();
  void Publish();
  bool Stage();
  bool StageOne(std::size_t i);
  bool Inspect(std::size_t i);
  bool CreateTemp(std::size_t i);
  bool WriteTemp(std::size_t i);
  bool CheckDuplicates();
  bool WriteJournals();
  bool KeepOldFiles();
  bool KeepOld(std::size_t i);
  bool Replace();
  void RollBack(std::size_t failed);
  void Discard();
  void SyncDirectories();
  void Finish();

  std::vector<Directory> dirs_;
  std::vector<std::size_t> alias_;  // a planned directory's index in dirs_
  FileSource source_;
  const CommitOptions& options_;
  CommitResult result_;
  std::vector<int> dirFds_;
  std::vector<Entry> entries_;
  NameStore names_;
  std::string name_, bytes_;  // the file being staged
  int tempFd_ = -1;           // its temporary file, open until the close step
  mode_t mode_ = 0;           // and the mode it gets
  LiveCommit published_;
  std::mt19937 random_;
};

Commit::~Commit() {
  // A commit left by an exception (the run ended inside whenStaged) is
  // undone here unless the end clean-up has done it already.
  LiveCommit* expected = &published_;
  if (liveCommit.compare_exchange_strong(expected, nullptr)) Undo(published_);
  if (tempFd_ >= 0) ::close(tempFd_);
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
// link; two that are one directory are one entry.
bool Commit::OpenDirectories() {
  std::vector<Directory> planned = std::move(dirs_);
  dirs_.clear();
  for (Directory& d : planned) {
    const int fd = OpenDirectory(d.path, d.root);
    if (fd < 0) return Fail(CommitStep::Lock, d.firstFile, -fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      const int error = errno;
      ::close(fd);
      return Fail(CommitStep::Lock, d.firstFile, error);
    }
    const auto known = std::find_if(dirs_.begin(), dirs_.end(),
                                    [&](const Directory& o) { return o.dev == st.st_dev && o.ino == st.st_ino; });
    if (known != dirs_.end()) {
      ::close(fd);
      alias_.push_back(static_cast<std::size_t>(known - dirs_.begin()));
      continue;
    }
    d.fd = fd;
    d.dev = st.st_dev;
    d.ino = st.st_ino;
    alias_.push_back(dirs_.size());
    dirs_.push_back(std::move(d));
  }
  for (const Directory& d : dirs_) dirFds_.push_back(d.fd);
  return true;
}

bool Commit::LockDirectories() {
  int error = 0;
  const std::size_t failed =
      LockInOrder<Directory>(dirs_, error, [this](const Directory& d) { return Fault(CommitStep::Lock, d.firstFile); });
  if (failed == dirs_.size()) return true;
  if (error == EWOULDBLOCK)
    return Fail(CommitStep::Lock, dirs_[failed].firstFile, error, "another program is saving in this directory");
  return Fail(CommitStep::Lock, dirs_[failed].firstFile, error);
}

// Earlier commits' journals in the target directories are finished or
// rolled back (or left, with their targets blocked), and the temporary
// files of killed runs go.
bool Commit::RecoverEarlier() {
  std::vector<HeldDirectory> held;
  for (const Directory& d : dirs_) held.push_back({d.fd, d.dev, d.ino, d.shown.empty() ? "./" : d.shown, {}, {}});
  for (std::size_t i = 0; i < dirs_.size(); ++i)
    if (const int error = Fault(CommitStep::Recover, dirs_[i].firstFile); error != 0)
      return Fail(CommitStep::Recover, dirs_[i].firstFile, error);
  RecoverHeld(held, result_.recovered);
  for (std::size_t i = 0; i < dirs_.size(); ++i) dirs_[i].blocked = std::move(held[i].blocked);
  if (options_.onRecovered)
    for (const std::string& said : result_.recovered) options_.onRecovered(said);
  return true;
}

void Commit::Publish() {
  entries_.resize(source_.count);
  published_.entries = entries_.data();
  published_.count = entries_.size();
  published_.dirFds = dirFds_.data();
  published_.dirCount = dirFds_.size();
  liveCommit.store(&published_);
}

// The old target's stat: a missing target has no old file; any other
// error is an error, never "no old file".
bool Commit::Inspect(std::size_t i) {
  Entry& e = entries_[i];
  const int fd = dirs_[e.dir].fd;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  mode_ = 0666 & ~mask;
  struct stat old {};
  int error = Fault(CommitStep::Inspect, i);
  if (error == 0 && ::fstatat(fd, e.target, &old, 0) != 0) error = errno;
  if (error == ENOENT) return true;
  if (error != 0) return Fail(CommitStep::Inspect, i, error);
  // Renaming over a directory or a device would fail late, after the other
  // files were replaced; refuse it before anything is written. A file we
  // may not write stays as it is.
  if (S_ISDIR(old.st_mode)) return Fail(CommitStep::Create, i, EISDIR);
  if (!S_ISREG(old.st_mode)) return Fail(CommitStep::Create, i, EINVAL, "not a regular file");
  if (::faccessat(fd, e.target, W_OK, 0) != 0) return Fail(CommitStep::Create, i, errno);
  e.oldIno = old.st_ino;
  e.oldTime = TimeOf(old);
  mode_ = old.st_mode & 07777;
  return true;
}

// TARGET.askwrite-XXXXXX, created exclusively, with the old file's mode.
bool Commit::CreateTemp(std::size_t i) {
  Entry& e = entries_[i];
  const int dirFd = dirs_[e.dir].fd;
  int error = Fault(CommitStep::Create, i);
  for (int attempt = 0; error == 0 && attempt < 100; ++attempt) {
    const std::string suffix = RandomSuffix(random_);
    SignalsHeld held;
    std::memcpy(e.suffix, suffix.data(), kSuffixLength);
    tempFd_ = ::openat(dirFd, EntryName(e.target, kTempMark, e.suffix), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    error = tempFd_ < 0 ? errno : 0;
    if (error == EEXIST) continue;
    if (error == 0) e.state = kStaged;
    break;
  }
  if (error == 0 && ::fchmod(tempFd_, mode_) != 0) error = errno;
  return error == 0 || Fail(CommitStep::Create, i, error);
}

bool Commit::WriteTemp(std::size_t i) {
  int error = Fault(CommitStep::Write, i);
  std::size_t put = 0;
  if (error == 0) error = WriteAll(tempFd_, bytes_, &put);
  if (error != 0) {
    result_.partialWrite = put > 0 && put < bytes_.size();
    return Fail(CommitStep::Write, i, error);
  }
  error = Fault(CommitStep::Fsync, i);
  if (error == 0 && ::fsync(tempFd_) != 0) error = errno;
  // Its identity for the journal, once its last write is done.
  struct stat st {};
  if (error == 0 && ::fstat(tempFd_, &st) != 0) error = errno;
  if (error != 0) return Fail(CommitStep::Fsync, i, error);
  entries_[i].newIno = st.st_ino;
  entries_[i].newTime = TimeOf(st);
  error = Fault(CommitStep::Close, i);
  if (::close(tempFd_) != 0 && error == 0) error = errno;
  tempFd_ = -1;
  return error == 0 || Fail(CommitStep::Close, i, error);
}

bool Commit::StageOne(std::size_t i) {
  Entry& e = entries_[i];
  std::size_t dir = 0;
  Result<BatchFile> file = source_.next(i, dir);
  if (!file) {
    result_.error = file.error().number != 0 ? file.error().number : EINVAL;
    result_.step = CommitStep::None;
    result_.file = i;
    result_.message = file.error().text;
    return false;
  }
  name_ = std::move(file->name);
  bytes_ = std::move(file->bytes);
  dir = alias_.at(dir);
  e.dir = static_cast<std::uint16_t>(dir);
  {
    SignalsHeld held;
    e.target = names_.Add(name_);
  }
  if (!IsPlainTarget(name_)) return Fail(CommitStep::Create, i, EINVAL, "not a plain file name");
  if (dirs_[dir].blocked.contains(name_))
    return Fail(CommitStep::Recover, i, EBUSY,
                "a journal that was not acted on (above) names it; nothing was replaced");
  return Inspect(i) && CreateTemp(i) && WriteTemp(i);
}

// Each new file complete under its temporary name, and closed.
bool Commit::Stage() {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (!StageOne(i)) return false;
  return true;
}

// Two files of one target in one directory: the second would replace the
// first, so the commit refuses them before anything is replaced.
bool Commit::CheckDuplicates() {
  if (entries_.size() < 2) return true;
  std::vector<std::uint32_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto less = [this](std::uint32_t a, std::uint32_t b) {
    const Entry &x = entries_[a], &y = entries_[b];
    if (x.dir != y.dir) return x.dir < y.dir;
    const int c = std::strcmp(x.target, y.target);
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(order.begin(), order.end(), less);
  for (std::size_t k = 1; k < order.size(); ++k) {
    const Entry &x = entries_[order[k - 1]], &y = entries_[order[k]];
    if (x.dir != y.dir || std::strcmp(x.target, y.target) != 0) continue;
    result_.duplicateOf = order[k - 1];
    return Fail(CommitStep::Create, order[k], EEXIST, "named twice; nothing was replaced");
  }
  return true;
}

// The same journal in every target directory, flushed, before any target
// is replaced; written in pieces, so its size doesn't matter.
bool Commit::WriteJournals() {
  const std::string name = JournalName(RandomSuffix(random_));
  std::memcpy(published_.journal, name.c_str(), name.size() + 1);
  std::vector<int> fds;
  int error = 0;
  std::size_t failedDir = 0;
  for (std::size_t d = 0; d < dirs_.size() && error == 0; ++d) {
    failedDir = d;
    error = Fault(CommitStep::Journal, dirs_[d].firstFile);
    if (error != 0) break;
    SignalsHeld held;
    const int fd = ::openat(dirs_[d].fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      break;
    }
    fds.push_back(fd);
    published_.journals = static_cast<sig_atomic_t>(d + 1);
  }
  std::vector<JournalDirectory> directories;
  for (const Directory& d : dirs_) directories.push_back({d.dev, d.ino, d.shown.empty() ? "./" : d.shown});
  std::string piece = JournalHead(directories);
  std::size_t written = 0;
  const auto flush = [&] {
    written += piece.size();
    if (written > kLargestJournal && error == 0) error = EFBIG;
    for (std::size_t d = 0; d < fds.size() && error == 0; ++d)
      if ((error = WriteAll(fds[d], piece)) != 0) failedDir = d;
    piece.clear();
  };
  for (std::size_t i = 0; i < entries_.size() && error == 0; ++i) {
    const Entry& e = entries_[i];
    piece += JournalFileLine(
        {e.dir, e.target, std::string(e.suffix, kSuffixLength), e.newIno, e.newTime, e.oldIno, e.oldTime});
    if (piece.size() >= (1 << 16)) flush();
  }
  piece += JournalEnd(entries_.size());
  if (error == 0) flush();
  for (std::size_t d = 0; d < fds.size() && error == 0; ++d)
    if (::fsync(fds[d]) != 0) {
      error = errno;
      failedDir = d;
    }
  for (std::size_t d = 0; d < fds.size(); ++d)
    if (::close(fds[d]) != 0 && error == 0) {
      error = errno;
      failedDir = d;
    }
  if (error == 0) return true;
  return Fail(CommitStep::Journal, dirs_[failedDir].firstFile, error,
              dirs_[failedDir].shown + name + ": " +
                  (error == EFBIG ? "too many files for one journal" : Reason(error)));
}

// The old target kept under its kept name: a hard link, or a copy where the
// file system has no hard links.
bool Commit::KeepOld(std::size_t i) {
  Entry& e = entries_[i];
  const int fd = dirs_[e.dir].fd;
  const int linkError = Fault(CommitStep::Keep, i);
  const EntryName kept(e.target, kKeptMark, e.suffix);
  SignalsHeld held;
  int error = linkError;
  if (error == 0 && ::linkat(fd, e.target, fd, kept, 0) != 0) error = errno;
  if (error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK || error == ENOSYS)
    error = CopyOld(fd, e.target, kept);
  if (error == 0) e.keptOnDisk = 1;
  return error == 0 || Fail(CommitStep::Keep, i, error);
}

// Every target but the last is kept, so a failed later rename (or a kill)
// can put the earlier ones back; then the links are flushed.
bool Commit::KeepOldFiles() {
  for (std::size_t i = 0; i + 1 < entries_.size(); ++i)
    if (entries_[i].hadOld() && !KeepOld(i)) return false;
  for (const Directory& d : dirs_)
    if (::fsync(d.fd) != 0) return Fail(CommitStep::Keep, d.firstFile, errno);
  return true;
}

// The targets, in order; the last rename is the commit's point of no
// return.
bool Commit::Replace() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    const int fd = dirs_[e.dir].fd;
    int error = Fault(CommitStep::Rename, i);
    if (error == 0) {
      SignalsHeld held;
      if (::renameat(fd, EntryName(e.target, kTempMark, e.suffix), fd, e.target) == 0) {
        e.state = kReplaced;
        if (i + 1 == entries_.size()) published_.phase = kCommitted;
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
    Entry& e = entries_[j];
    const int fd = dirs_[e.dir].fd;
    const EntryName kept(e.target, kKeptMark, e.suffix);
    int error = Fault(CommitStep::Restore, j);
    if (error == 0) {
      SignalsHeld held;
      const int done = e.hadOld() ? ::renameat(fd, kept, fd, e.target) : ::unlinkat(fd, e.target, 0);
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
      const std::string& path = dirs_[e.dir].path;
      holds += ", its old content is in " + path + (path == "." ? "/" : "") + kept.text;
      e.keptOnDisk = 0;  // the sysop's copy now: never removed
    }
  }
  if (result_.replaced > 0) {
    for (std::size_t j = failed; j < entries_.size(); ++j)
      holds += "; " + Shown(j) + (entries_[j].hadOld() ? " still holds the old file" : " was not written");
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

// The kept old files go, then the journals; a failure is reported (the
// first one), as the new files are in place all the same. The end
// clean-up still reaches the commit, so a signal here leaves nothing.
void Commit::Finish() {
  int error = 0;
  std::size_t file = 0;
  std::string what;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.keptOnDisk) continue;
    const EntryName kept(e.target, kKeptMark, e.suffix);
    int failed = Fault(CommitStep::Finish, i);
    {
      SignalsHeld held;
      if (failed == 0 && ::unlinkat(dirs_[e.dir].fd, kept, 0) != 0 && errno != ENOENT) failed = errno;
      e.keptOnDisk = 0;
    }
    if (failed != 0 && error == 0) {
      error = failed;
      file = i;
      what = "the old file kept as " + dirs_[e.dir].shown + kept.text;
    }
  }
  {
    SignalsHeld held;
    for (sig_atomic_t d = 0; d < published_.journals; ++d) {
      if (::unlinkat(dirs_[d].fd, published_.journal, 0) == 0 || errno == ENOENT || error != 0) continue;
      error = errno;
      file = dirs_[d].firstFile;
      what = "the journal " + dirs_[d].shown + published_.journal;
    }
    published_.journals = 0;
    liveCommit.exchange(nullptr);
  }
  if (error != 0 && result_.error == 0)
    Fail(CommitStep::Finish, file, error,
         "the new files are in place, but " + what + " could not be removed: " + Reason(error));
}

CommitResult Commit::Run() {
  if (!OpenDirectories() || !LockDirectories() || !RecoverEarlier()) return result_;
  Publish();
  if (!Stage() || !CheckDuplicates()) {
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
    case CommitStep::None:
      return "none";
    case CommitStep::Lock:
      return "lock";
    case CommitStep::Recover:
      return "recover";
    case CommitStep::Inspect:
      return "inspect";
    case CommitStep::Create:
      return "create";
    case CommitStep::Write:
      return "write";
    case CommitStep::Fsync:
      return "fsync";
    case CommitStep::Close:
      return "close";
    case CommitStep::Journal:
      return "journal";
    case CommitStep::Keep:
      return "keep";
    case CommitStep::Rename:
      return "rename";
    case CommitStep::Restore:
      return "restore";
    case CommitStep::DirectoryFsync:
      return "directory fsync";
    case CommitStep::Finish:
      return "finish";
  }
  return "?";
}

void RemoveLiveTemporaries() {
  if (LiveCommit* c = liveCommit.exchange(nullptr)) Undo(*c);
}

CommitResult CommitFiles(const std::vector<FileToWrite>& files, const CommitOptions& options) {
  if (files.empty()) return {};
  // The directories as the targets name them, one for a run of targets in
  // the same one; the commit merges two names of one directory.
  std::vector<Directory> dirs;
  std::vector<std::size_t> dirOf;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path = DirectoryOf(files[i].hostPath);
    if (dirs.empty() || dirs.back().path != path || dirs.back().root != files[i].root) {
      Directory d;
      d.path = path;
      d.root = files[i].root;
      d.shown = ShownDirectory(files[i].hostPath, files[i].shownPath);
      d.firstFile = i;
      dirs.push_back(std::move(d));
    }
    dirOf.push_back(dirs.size() - 1);
  }
  if (dirs.size() > UINT16_MAX) {
    CommitResult tooMany;
    tooMany.error = EINVAL;
    tooMany.message = "too many directories for one commit";
    return tooMany;
  }
  FileSource source;
  source.count = files.size();
  source.next = [&](std::size_t i, std::size_t& dir) -> Result<BatchFile> {
    dir = dirOf[i];
    return BatchFile{NameOf(files[i].hostPath), files[i].bytes};
  };
  source.shown = [&](std::size_t i, const char*) {
    return files[i].shownPath.empty() ? files[i].hostPath : files[i].shownPath;
  };
  Commit commit(std::move(dirs), std::move(source), options);
  return commit.Run();
}

CommitResult CommitBatch(const FileBatch& batch, const CommitOptions& options) {
  if (batch.count == 0) return {};
  const std::string shownDir = batch.directory + (batch.directory.ends_with('/') ? "" : "/");
  std::vector<Directory> dirs(1);
  dirs[0].path = batch.directory;
  dirs[0].shown = shownDir;
  FileSource source;
  source.count = batch.count;
  source.next = [&](std::size_t i, std::size_t& dir) {
    dir = 0;
    return batch.next(i);
  };
  source.shown = [&](std::size_t, const char* target) { return shownDir + (target != nullptr ? target : ""); };
  Commit commit(std::move(dirs), std::move(source), options);
  CommitResult result = commit.Run();
  if (result.ok() && batch.wrote)
    for (const Entry& e : commit.entries()) batch.wrote(e.target);
  return result;
}

std::vector<std::string> RecoverPlaces(const std::vector<CommitPlace>& places) {
  std::vector<HeldDirectory> opened;
  for (const CommitPlace& place : places) {
    const int fd = OpenDirectory(DirectoryOf(place.hostPath), place.root);
    if (fd < 0) continue;  // nothing there to recover; the caller reports its own errors
    struct stat st {};
    const bool known = ::fstat(fd, &st) != 0 || std::any_of(opened.begin(), opened.end(), [&](const HeldDirectory& h) {
                         return h.dev == st.st_dev && h.ino == st.st_ino;
                       });
    if (known) {
      ::close(fd);
      continue;
    }
    const std::string shown = ShownDirectory(place.hostPath, place.shownPath);
    opened.push_back({fd, st.st_dev, st.st_ino, shown.empty() ? "./" : shown, {}, {}});
  }
  // All locked at once, in one order; one whose lock can't be had is its
  // writer's to deal with.
  std::sort(opened.begin(), opened.end(), [](const HeldDirectory& a, const HeldDirectory& b) {
    return a.dev != b.dev ? a.dev < b.dev : a.ino < b.ino;
  });
  std::vector<HeldDirectory> held;
  for (HeldDirectory& h : opened) {
    if (LockDirectory(h.fd) == 0)
      held.push_back(std::move(h));
    else
      ::close(h.fd);
  }
  std::vector<std::string> said;
  RecoverHeld(held, said);
  for (const HeldDirectory& h : held) ::close(h.fd);
  return said;
}

std::vector<std::string> RecoverCommits(const std::vector<std::string>& hostPaths) {
  std::vector<CommitPlace> places;
  for (const std::string& path : hostPaths) places.push_back({path});
  return RecoverPlaces(places);
}

void EndCommitsOnSignals() {
  struct sigaction ending {};
  ending.sa_handler = EndingSignal;
  sigfillset(&ending.sa_mask);
  ending.sa_flags = 0;
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP || sig == SIGCHLD || sig == SIGCONT || sig == SIGTSTP || sig == SIGTTIN ||
        sig == SIGTTOU || sig == SIGURG || sig == SIGWINCH || sig == SIGXFSZ)
      continue;
    struct sigaction old {};
    if (::sigaction(sig, &ending, &old) != 0) continue;              // not a signal, or reserved by the C library
    if (old.sa_handler == SIG_IGN) ::sigaction(sig, &old, nullptr);  // the caller ignores it (nohup)
  }
  ::signal(SIGXFSZ, SIG_IGN);
}
