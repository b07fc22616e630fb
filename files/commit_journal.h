#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The journal of a commit (files/file_commit.h): a small text file,
// .askwrite-journal, in every directory a commit replaces files in, written
// and flushed before the first target is replaced and removed once the
// last one is replaced and the directories are flushed. A run killed in
// between (SIGKILL, a power cut) leaves it, and the next run that touches
// the directory finishes the commit or rolls it back:
//
//   askwrite journal 1
//   directory 0 /srv/bbs/c/RA/ASKWRITE
//   file 0 FILENAME.SVY FILENAME.SVY.askwrite-Ab12Cd FILENAME.SVY.askwrite-old-Ab12Cd
//   file 0 FILENAME.Q-A FILENAME.Q-A.askwrite-Xy34Zw -
//   end 2
//
// One "directory" line per directory (its absolute path), one "file" line
// per target in the order they are replaced: the directory's number, the
// target, its new file's temporary name and the name its old file is kept
// under ("-" when there was no old file). Bytes below 33, "%" and 127 are
// written as %XX. A journal without its "end" line was cut off before any
// target was replaced.
//
// The targets are replaced in order, so the last target's temporary file
// tells how far the commit got: while it is there, the commit is rolled
// back (each target whose temporary file is gone gets its kept old file
// back, or is removed when it had none); once it is gone, every target
// holds its new file and the commit is finished (the kept old files go).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kJournalName[] = ".askwrite-journal";

struct JournalFile {
  std::size_t directory = 0;
  std::string target;
  std::string temp;
  std::string kept;  // empty: the target had no old file
};

struct Journal {
  std::vector<std::string> directories;
  std::vector<JournalFile> files;
};

std::string JournalBytes(const Journal& journal);

// Nothing when the bytes are not a whole journal (cut off, or not one).
std::optional<Journal> ParseJournal(std::string_view bytes);
