#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// The one way files are replaced: each new file is written under a
// temporary name beside its target (TARGET.askwrite-XXXXXX), flushed to the
// disk and closed; only when every new file is complete are the targets
// replaced, in order, and their directories flushed. Used by Save (the
// definition file and the script) and by SaveConfig (ASKWRITE.CFG).
//
// While a commit runs:
// - each target directory is locked (flock on the directory itself), so two
//   programs never replace files in one directory at the same time; a
//   commit waits up to a few seconds for another one to finish;
// - each temporary file holds an flock, so the tidying of temporary files
//   that a killed run left removes only those whose writer is gone;
// - every target but the last is kept under a temporary name (a hard link)
//   before it is replaced, so when a later replacement fails the earlier
//   targets get their old files back and the old set stays whole;
// - the temporary files and kept old files are listed where
//   RemoveLiveTemporaries finds them, so a run that ends without returning
//   (Ctrl-Break, a signal) leaves neither behind and never a mixed set.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

struct FileToWrite {
  std::string hostPath;   // the target
  std::string bytes;      // its new content
  std::string shownPath;  // how messages name the target (a DOS path); hostPath when empty
};

// The steps of a commit, for the result and for the test seam.
enum class CommitStep {
  None,
  Lock,            // opening and locking a target directory
  Create,          // checking the target, creating the temporary file
  Write,           // writing the new bytes
  Fsync,           // flushing the temporary file
  Close,           // closing it
  Keep,            // linking the old target under a temporary name (a copy
                   // where the file system has no hard links)
  Rename,          // replacing the target
  Restore,         // putting an old target back after a later rename failed
  DirectoryFsync,  // flushing a target directory after the renames
};

struct CommitResult {
  int error = 0;        // 0 on success, else the system's error number
  std::string message;  // for people: "PATH: reason", and which file now
                        // holds what when a failure left a mixed state
  CommitStep step = CommitStep::None;  // the step that failed
  std::size_t file = 0;                // the file (index) it failed on
  // How many targets hold their new bytes. 0 after a failure means the old
  // set is untouched; files.size() after a failure means every file was
  // replaced and only the directory flush failed.
  std::size_t replaced = 0;
  bool partialWrite = false;  // the write failed after some bytes went out
  bool ok() const { return error == 0; }
};

// Writes each file to a temporary name next to its target, fsyncs, then
// replaces the targets in order, so the old set stays whole unless every new
// file is complete; fsyncs the directories. whenStaged, when given, runs
// once every temporary file is complete and before the first target is
// replaced; when it returns false the commit stops there: the temporary
// files are removed, no target is touched, and the result is ECANCELED at
// step None. If the run ends inside it, RemoveLiveTemporaries (installed as
// the end clean-up) removes the temporary files. A target that exists must
// be a regular file the caller may write.
CommitResult CommitFiles(const std::vector<FileToWrite>& files, const std::function<bool()>& whenStaged = {});

// Removes the temporary files of a commit under way and puts back any old
// target that was already replaced while a later one was not. Async-signal
// safe (unlink and rename on fixed buffers); for the end clean-up hook of
// the console, which runs it on every way out that skips main.
void RemoveLiveTemporaries();

// Test seam: called before each step with the step and the file index; a
// non-zero result makes that step fail with that error number (for Keep,
// the hard link: EPERM then makes the commit keep a copy instead). Directory
// steps (Lock, DirectoryFsync) pass the index of the first file in that
// directory. Not set by the program itself.
using CommitFault = int (*)(CommitStep step, std::size_t file);
void SetCommitFaultForTesting(CommitFault fault);

// The step's name in messages and test output ("create", "rename", ...).
const char* CommitStepName(CommitStep step);
