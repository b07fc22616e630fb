// The commit's durability as the kernel sees it: a real commit runs under
// strace and its system calls must come in the order a power cut can't
// break. For each new file: written under its temporary name, flushed,
// closed; the journal of each directory written and flushed, and the
// directory flushed (the journal's and the kept old files' names), before
// the first target is replaced; the targets replaced in order; each
// directory flushed after the last rename; only then the kept old files and
// the journals removed. Calls the rules don't name are let be, so the
// commit may add others (a lock, a stat, a retry) without breaking this.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "support/golden.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// One line of strace -y: the call, its arguments as written (a descriptor
// as "3</path>", a string in quotes) and its result.
struct Call {
  std::string name;
  std::vector<std::string> args;
  std::string result;
};

std::optional<Call> ParseCall(const std::string& line) {
  const std::size_t open = line.find('(');
  if (open == std::string::npos || open == 0 || line[0] == '+' || line[0] == '-') return std::nullopt;
  Call call;
  call.name = line.substr(0, open);
  std::string arg;
  int depth = 0;
  bool quoted = false;
  std::size_t i = open + 1;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      arg += c;
      if (c == '\\' && i + 1 < line.size())
        arg += line[++i];
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '(' || c == '[' || c == '{' || c == '<') ++depth;
    if (c == ']' || c == '}' || c == '>') --depth;
    if (c == ')' && depth-- == 0) break;
    if (c == ',' && depth == 0) {
      call.args.push_back(arg);
      arg.clear();
      continue;
    }
    if (c == ' ' && arg.empty()) continue;
    arg += c;
  }
  if (i == line.size()) return std::nullopt;  // cut off
  if (!arg.empty()) call.args.push_back(arg);
  const std::size_t equals = line.find(" = ", i);
  if (equals == std::string::npos) return std::nullopt;
  call.result = line.substr(equals + 3);
  return call;
}

// "3</dir/name>" as its number and path; -1 and "" when it is no descriptor.
struct Fd {
  int number = -1;
  std::string path;
};

Fd FdOf(const std::string& text) {
  Fd fd;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (digits == 0) return fd;
  fd.number = std::stoi(text.substr(0, digits));
  if (digits < text.size() && text[digits] == '<') {
    const std::size_t close = text.rfind('>');
    if (close != std::string::npos && close > digits) fd.path = text.substr(digits + 1, close - digits - 1);
  }
  return fd;
}

std::string StringOf(const std::string& arg) {
  if (arg.size() < 2 || arg.front() != '"') return {};
  std::string text;
  for (std::size_t i = 1; i + 1 < arg.size(); ++i) {
    if (arg[i] == '\\' && i + 2 < arg.size()) ++i;
    text += arg[i];
  }
  return text;
}

bool IsOpen(const Call& c) { return c.name == "open" || c.name == "openat" || c.name == "creat"; }
bool IsWrite(const Call& c) {
  return c.name == "write" || c.name == "writev" || c.name == "pwrite64" || c.name == "pwritev" || c.name == "pwritev2";
}
bool IsFlush(const Call& c) { return c.name == "fsync" || c.name == "fdatasync"; }
bool Succeeded(const Call& c) { return !c.result.starts_with("-1"); }

// A file created by an open: the position of the call, its descriptor and
// its path.
struct Created {
  std::size_t at = 0;
  Fd fd;
};

class Trace {
 public:
  explicit Trace(const fs::path& log) {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
      if (std::optional<Call> call = ParseCall(line)) calls_.push_back(*call);
  }
  const std::vector<Call>& calls() const { return calls_; }

  // The successful creating opens of files in dir whose names pass keep.
  template <typename Keep>
  std::vector<Created> Creates(const fs::path& dir, Keep keep) const {
    std::vector<Created> found;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (!IsOpen(c) || !Succeeded(c)) continue;
      const bool creating = c.name == "creat" || std::any_of(c.args.begin(), c.args.end(), [](const std::string& a) {
                              return a.find("O_CREAT") != std::string::npos;
                            });
      const Fd fd = FdOf(c.result);
      const fs::path path(fd.path);
      if (creating && fd.number >= 0 && path.parent_path() == dir && keep(path.filename().string()))
        found.push_back({i, fd});
    }
    return found;
  }

  // The first close of the descriptor after from; calls().size() when none.
  std::size_t CloseOf(int fd, std::size_t from) const {
    for (std::size_t i = from + 1; i < calls_.size(); ++i)
      if (calls_[i].name == "close" && !calls_[i].args.empty() && FdOf(calls_[i].args[0]).number == fd) return i;
    return calls_.size();
  }

  // The bytes written on the descriptor in (from, to) and where the last
  // write was.
  std::size_t Written(int fd, std::size_t from, std::size_t to, std::size_t& last) const {
    std::size_t bytes = 0;
    last = from;
    for (std::size_t i = from + 1; i < to && i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (!IsWrite(c) || c.args.empty() || FdOf(c.args[0]).number != fd || !Succeeded(c)) continue;
      bytes += std::stoul(c.result);
      last = i;
    }
    return bytes;
  }

  // The positions of the flushes of path (a file or a directory, by any
  // descriptor).
  std::vector<std::size_t> Flushes(const std::string& path) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < calls_.size(); ++i)
      if (IsFlush(calls_[i]) && Succeeded(calls_[i]) && !calls_[i].args.empty() && FdOf(calls_[i].args[0]).path == path)
        found.push_back(i);
    return found;
  }

  // The position of the successful call name(dir, from, dir, to) (renameat,
  // linkat); with to empty, name(dir, from) (unlinkat). calls().size() when
  // none.
  std::size_t DirectoryCall(const std::set<std::string>& names, const std::string& dir, const std::string& from,
                            const std::string& to = {}) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (!names.contains(c.name) || !Succeeded(c) || c.args.size() < 2) continue;
      if (FdOf(c.args[0]).path != dir || StringOf(c.args[1]) != from) continue;
      if (to.empty() || (c.args.size() >= 4 && FdOf(c.args[2]).path == dir && StringOf(c.args[3]) == to)) return i;
    }
    return calls_.size();
  }

  // The names linked in dir (linkat(dir, target, dir, kept)) and where:
  // the kept old files.
  std::vector<std::pair<std::size_t, std::string>> Links(const std::string& dir) const {
    std::vector<std::pair<std::size_t, std::string>> found;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      const Call& c = calls_[i];
      if (c.name == "linkat" && Succeeded(c) && c.args.size() >= 4 && FdOf(c.args[2]).path == dir)
        found.emplace_back(i, StringOf(c.args[3]));
    }
    return found;
  }

 private:
  std::vector<Call> calls_;
};

const std::set<std::string> kRenames = {"renameat", "renameat2"};
const std::set<std::string> kUnlinks = {"unlinkat"};
// Each commit's journal has a name of its own: the prefix and six letters.
constexpr char kJournalPrefix[] = ".askwrite-journal-";
bool IsJournal(const std::string& name) { return name.starts_with(kJournalPrefix) && name.size() == 24; }

bool IsTempOf(const std::string& name, const std::string& target) {
  const std::string prefix = target + ".askwrite-";
  return name.starts_with(prefix) && !name.starts_with(prefix + "old-");
}

// The rules the trace breaks for a commit of the targets (absolute paths,
// in the order they are replaced), one text each.
std::vector<std::string> BrokenRules(const Trace& trace, const std::vector<fs::path>& targets) {
  std::vector<std::string> broken;
  const std::size_t none = trace.calls().size();
  std::vector<std::string> dirs;
  for (const fs::path& target : targets)
    if (std::find(dirs.begin(), dirs.end(), target.parent_path().string()) == dirs.end())
      dirs.push_back(target.parent_path().string());

  // The temporary files, each created, written whole, flushed and closed.
  struct Staged {
    std::string name, temp;
    std::size_t closed = 0;
    std::size_t renamed = 0;
  };
  std::vector<Staged> staged;
  for (const fs::path& target : targets) {
    const std::string name = target.filename().string();
    const std::vector<Created> creates =
        trace.Creates(target.parent_path(), [&](const std::string& file) { return IsTempOf(file, name); });
    if (creates.size() != 1) {
      broken.push_back(name + ": " + std::to_string(creates.size()) + " temporary files created, not 1");
      continue;
    }
    const Created& temp = creates[0];
    Staged s{name, fs::path(temp.fd.path).filename().string()};
    s.closed = trace.CloseOf(temp.fd.number, temp.at);
    std::size_t lastWrite = 0;
    const std::size_t written = trace.Written(temp.fd.number, temp.at, s.closed, lastWrite);
    std::error_code missing;
    const std::uintmax_t size = fs::file_size(target, missing);
    if (missing)
      broken.push_back(name + ": not there after the commit");
    else if (written == 0 || written != size)
      broken.push_back(name + ": " + std::to_string(written) + " bytes written to its temporary file, not " +
                       std::to_string(size));
    const std::vector<std::size_t> flushes = trace.Flushes(temp.fd.path);
    if (std::none_of(flushes.begin(), flushes.end(), [&](std::size_t f) { return f > lastWrite && f < s.closed; }))
      broken.push_back(name + ": its temporary file is not flushed between its last write and its close");
    if (s.closed == none) broken.push_back(name + ": its temporary file is never closed");
    s.renamed = trace.DirectoryCall(kRenames, target.parent_path().string(), s.temp, name);
    if (s.renamed == none) broken.push_back(name + ": its temporary file is not renamed to it");
    staged.push_back(s);
  }
  if (!broken.empty()) return broken;

  // The targets replaced in order, each new file complete before the first.
  const std::size_t firstRename = staged.front().renamed;
  for (std::size_t i = 1; i < staged.size(); ++i)
    if (staged[i].renamed < staged[i - 1].renamed)
      broken.push_back(staged[i].name + ": replaced before " + staged[i - 1].name);
  const std::size_t lastRename = std::max_element(staged.begin(), staged.end(), [](const Staged& a, const Staged& b) {
                                   return a.renamed < b.renamed;
                                 })->renamed;
  for (const Staged& s : staged)
    if (s.closed > firstRename) broken.push_back(s.name + ": its temporary file is closed after the first rename");

  // Each directory's journal flushed, and its name and the kept old files'
  // flushed with the directory, before the first rename.
  std::size_t flushedAfter = 0;
  std::map<std::string, std::size_t> flushedDirs;
  std::map<std::string, std::string> journalOf;
  for (const std::string& dir : dirs) {
    const std::vector<Created> journals = trace.Creates(dir, IsJournal);
    if (journals.empty()) {
      broken.push_back(dir + ": no journal written");
      continue;
    }
    const Created& journal = journals.front();
    journalOf[dir] = fs::path(journal.fd.path).filename().string();
    std::size_t lastWrite = 0;
    if (trace.Written(journal.fd.number, journal.at, trace.CloseOf(journal.fd.number, journal.at), lastWrite) == 0)
      broken.push_back(dir + ": nothing written to the journal");
    const std::vector<std::size_t> journalFlushes = trace.Flushes(journal.fd.path);
    if (std::none_of(journalFlushes.begin(), journalFlushes.end(),
                     [&](std::size_t f) { return f > lastWrite && f < firstRename; }))
      broken.push_back(dir + ": the journal is not flushed before the first rename");
    std::size_t named = journal.at;
    for (const auto& [at, kept] : trace.Links(dir)) named = std::max(named, at);
    const std::vector<std::size_t> dirFlushes = trace.Flushes(dir);
    if (std::none_of(dirFlushes.begin(), dirFlushes.end(), [&](std::size_t f) { return f > named && f < firstRename; }))
      broken.push_back(dir + ": not flushed between the journal and its kept files and the first rename");
    const auto after =
        std::find_if(dirFlushes.begin(), dirFlushes.end(), [&](std::size_t f) { return f > lastRename; });
    if (after == dirFlushes.end())
      broken.push_back(dir + ": not flushed after the last rename");
    else
      flushedAfter = std::max(flushedAfter, *after);
    flushedDirs[dir] = after == dirFlushes.end() ? none : *after;
  }

  // The clean-up, once every directory holds the renames: the kept old
  // files and the journals go.
  for (const std::string& dir : dirs) {
    if (flushedDirs[dir] == none) continue;
    for (const auto& [at, kept] : trace.Links(dir)) {
      const std::size_t removed = trace.DirectoryCall(kUnlinks, dir, kept);
      if (removed == none)
        broken.push_back(dir + "/" + kept + ": the kept old file is not removed");
      else if (removed < flushedAfter)
        broken.push_back(dir + "/" + kept + ": the kept old file is removed before the directories are flushed");
    }
    const std::size_t removed = trace.DirectoryCall(kUnlinks, dir, journalOf[dir]);
    if (removed == none)
      broken.push_back(dir + ": the journal is not removed");
    else if (removed < flushedAfter)
      broken.push_back(dir + ": the journal is removed before the directories are flushed");
  }
  return broken;
}

std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The definition with the script's name set.
std::string WithOutputName(std::string svy, const std::string& name) {
  svy[0] = static_cast<char>(name.size());
  svy.replace(1, name.size(), name);
  return svy;
}

struct CommitCase {
  const char* name;
  void (*setUp)();
  std::vector<std::string> command;  // the program first
  std::vector<std::string> targets;  // relative to the scratch directory, in commit order
};

void Definitions() {
  fs::create_directory("out");
  WriteBytes("D0.SVY", WithOutputName(Golden("worked_example.SVY"), "N0"));
  WriteBytes("D1.SVY", WithOutputName(Golden("worked_example.SVY"), "N1"));
}

void DefinitionsOverOldScripts() {
  Definitions();
  WriteBytes("out/N0.Q-A", "old\r\n");
  WriteBytes("out/N1.Q-A", "old\r\n");
}

void TwoDirectories() {
  fs::create_directory("a");
  fs::create_directory("b");
  WriteBytes("a/FIRST", "old first");
  WriteBytes("a/THIRD", "old third");
}

void PrintTo(const CommitCase& c, std::ostream* out) { *out << c.name; }

class CommitSyscallTest : public testing::TestWithParam<CommitCase> {};

TEST_P(CommitSyscallTest, CallsComeInTheOrderThatSurvivesAPowerCut) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  const CommitCase& c = GetParam();
  ScratchDir dir;
  c.setUp();
  // The leak check of a sanitized build can't run under ptrace.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 strace -y -qq -o trace.log";
  for (const std::string& arg : c.command) {
    command += ' ';
    command += Quoted(arg);
  }
  command += " >run.out 2>run.err";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadBytes("run.err");
  const fs::path here = fs::canonical(".");
  std::vector<fs::path> targets;
  for (const std::string& target : c.targets) targets.push_back(here / target);
  const Trace trace(here / "trace.log");
  ASSERT_FALSE(trace.calls().empty());
  for (const std::string& rule : BrokenRules(trace, targets)) ADD_FAILURE() << rule;
  for (const fs::path& target : targets)
    for (const auto& entry : fs::directory_iterator(target.parent_path()))
      EXPECT_EQ(entry.path().filename().string().find(".askwrite"), std::string::npos) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Commits, CommitSyscallTest,
                         testing::Values(CommitCase{"ScriptPairOverOldScripts",
                                                    DefinitionsOverOldScripts,
                                                    {ASKWRITE_BINARY, "--script", "-d", "out", "D0.SVY", "D1.SVY"},
                                                    {"out/N0.Q-A", "out/N1.Q-A"}},
                                         CommitCase{"ScriptPairIntoAnEmptyDirectory",
                                                    Definitions,
                                                    {ASKWRITE_BINARY, "--script", "-d", "out", "D0.SVY", "D1.SVY"},
                                                    {"out/N0.Q-A", "out/N1.Q-A"}},
                                         CommitCase{"ThreeFilesInTwoDirectories",
                                                    TwoDirectories,
                                                    {ASKWRITE_COMMIT_PROBE, "a/FIRST=new first", "b/SECOND=new second",
                                                     "a/THIRD=new third"},
                                                    {"a/FIRST", "b/SECOND", "a/THIRD"}}),
                         [](const testing::TestParamInfo<CommitCase>& info) { return std::string(info.param.name); });

}  // namespace
