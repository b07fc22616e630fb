#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The one way files are replaced: each new file is written under a
// temporary name beside its target (TARGET.askwrite-XXXXXX), flushed to the
// disk and closed; only when every new file is complete are the targets
// replaced, in order, and their directories flushed. Used by Save (the
// definition file and the script), by --script, --import, SaveConfig
// (ASKWRITE.CFG) and ASKWRITE.RCV.
//
// While a commit runs:
// - each target directory is opened once (below its root without following
//   a symbolic link) and locked (flock on the directory itself); every
//   create, link, rename, unlink and flush is done relative to it, so a
//   directory swapped for a link mid-save redirects nothing. A commit waits
//   up to a few seconds for another one to finish;
// - an earlier commit's journal in a target directory is dealt with first
//   (finished, rolled back, or reported and left alone), and the temporary
//   files that killed runs left are removed (files/stale_temps.h);
// - once every new file is complete, a journal (files/commit_journal.h) is
//   written to each target directory and flushed, then each old target but
//   the last is kept under TARGET.askwrite-old-XXXXXX (a hard link, or a
//   copy), so a failed, signalled or killed commit can put the old set back
//   whole;
// - what is on disk is listed where RemoveLiveTemporaries finds it, so a
//   run that ends without returning (Ctrl-Break, a signal) leaves the old set
//   when it ends before the last target is replaced and the new set after.
//
// Only the program's own names are ever renamed, removed or written: the
// targets, their temporary names and their kept-old names, each a plain
// name in a directory the commit opened itself. A journal is acted on only
// when it is a regular file of the user running the program, with no other
// name, not writable by group or others, no larger than a journal can be,
// in the directory it names as its own (device and inode), and when every
// directory it names is one this run holds; any other journal is reported
// with the way to clear it and left alone, and blocks only a commit of a
// target it names.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

struct FileToWrite {
  std::string hostPath;   // the target
  std::string bytes;      // its new content
  std::string shownPath;  // how messages name the target (a DOS path); hostPath when empty
  // The leading part of hostPath's directory that is opened as it is (a
  // drive's directory, "." for the current one); each directory below it is
  // opened without following a symbolic link. Empty: the whole directory
  // is opened as named (a path the user gave on the command line).
  std::string root = {};
};

// The steps of a commit, for the result and for the test seam.
enum class CommitStep {
  None,
  Lock,            // opening and locking a target directory
  Recover,         // finishing or rolling back an earlier commit's journal
  Inspect,         // the stat of the old target
  Create,          // checking the target, creating the temporary file
  Write,           // writing the new bytes
  Fsync,           // flushing the temporary file
  Close,           // closing it
  Journal,         // writing and flushing a directory's journal
  Keep,            // linking the old target under its kept name (a copy
                   // where the file system has no hard links)
  Rename,          // replacing the target
  Restore,         // putting an old target back after a later rename failed
  DirectoryFsync,  // flushing a target directory after the renames
  Finish,          // removing the kept old files and the journals
};

// Test seam: called before each step with the step and the file index; a
// non-zero result makes that step fail with that error number (for Keep,
// the hard link: EPERM then makes the commit keep a copy instead; for
// Inspect, the stat; for Finish, removing file's kept old file). Directory
// steps (Lock, Journal, DirectoryFsync) pass the index of the first file in
// that directory.
using CommitFault = int (*)(CommitStep step, std::size_t file);

struct CommitOptions {
  // Runs once every temporary file is complete and before the journal is
  // written; when it returns false the commit stops there: the temporary
  // files are removed, no target is touched, and the result is ECANCELED
  // at step None. If the run ends inside it, RemoveLiveTemporaries
  // (installed as the end clean-up) removes the temporary files.
  std::function<bool()> whenStaged;
  // When set, gets each text of result.recovered as soon as it is found,
  // before any file is staged.
  std::function<void(const std::string&)> onRecovered;
  CommitFault fault = nullptr;  // the test seam; never set by the program
};

struct CommitResult {
  int error = 0;                       // 0 on success, else the system's error number
  std::string message;                 // for people: "PATH: reason", and which file now
                                       // holds what when a failure left a mixed state
  CommitStep step = CommitStep::None;  // the step that failed
  std::size_t file = 0;                // the file (index) it failed on
  // For EEXIST at step Create: the earlier file with the same target.
  std::size_t duplicateOf = 0;
  // How many targets hold their new bytes. 0 after a failure means the old
  // set is untouched; files.size() after a failure means every file was
  // replaced and only the directory flush failed.
  std::size_t replaced = 0;
  bool partialWrite = false;  // the write failed after some bytes went out
  // What was found of earlier commits and done with it, one text each.
  std::vector<std::string> recovered;
  bool ok() const { return error == 0; }
};

// A target that exists must be a regular file the caller may write.
CommitResult CommitFiles(const std::vector<FileToWrite>& files, const CommitOptions& options = {});

// A commit of many files into one directory (--script -d): each file's name
// and bytes are asked for only when its temporary file is written, and of a
// staged file only its name and identity are kept, so memory stays flat in
// the number of files and no file stays open.
struct BatchFile {
  std::string name;   // a plain name in the batch's directory
  std::string bytes;  // its new content
};
struct FileBatch {
  std::string directory;  // host path of the directory, opened as named
  std::size_t count = 0;
  // File i; an error (its text for people) stops the commit before any
  // target is replaced.
  std::function<Result<BatchFile>(std::size_t i)> next;
  // Called with each name in order once every file is in place.
  std::function<void(std::string_view name)> wrote = {};
};
CommitResult CommitBatch(const FileBatch& batch, const CommitOptions& options = {});

// A directory where earlier commits are looked for: a file's host path
// gives it, opened as FileToWrite's root says.
struct CommitPlace {
  std::string hostPath;
  std::string root = {};
  std::string shownPath = {};
};

// Deals with what earlier commits left in each directory, all of them held
// at once so a commit over two of them is decided the same way in both: a
// journal is finished or rolled back (or reported and left alone), and
// every own temporary file that no live writer holds is removed. Returns
// one text for people per journal found ("DIR: ... was finished"). For the
// start of the full-screen program, in the directories it writes in.
std::vector<std::string> RecoverPlaces(const std::vector<CommitPlace>& places);
// The same for host paths whose directories are opened as named.
std::vector<std::string> RecoverCommits(const std::vector<std::string>& hostPaths);

// Undoes the commit under way: before its last rename the replaced targets
// get their old files back; after it nothing is put back. Temporary files,
// kept old files and the journals go. Async-signal safe (renameat and
// unlinkat on names built without allocating, from targets stored before
// they are listed); for the end clean-up of
// the console, which runs it on every way out that skips main.
void RemoveLiveTemporaries();

// For a program without the terminal's handlers (the command line; main
// installs it once, before any command): every signal that would end the
// process first runs RemoveLiveTemporaries, then ends it as it would have.
// SIGXFSZ is ignored (a write then fails EFBIG).
void EndCommitsOnSignals();

// The step's name in messages and test output ("create", "rename", ...).
const char* CommitStepName(CommitStep step);
