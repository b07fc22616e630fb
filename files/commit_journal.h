#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The journal of a commit (files/file_commit.h): a small text file,
// .askwrite-journal-XXXXXX, in every directory a commit replaces files in,
// written and flushed before the first target is replaced and removed once
// the last one is replaced and the directories are flushed. A run killed
// in between (SIGKILL, a power cut) leaves it, and the next run that
// writes in the directory finishes the commit or rolls it back:
//
//   askwrite journal 2
//   directory 0 2049 1311 /srv/bbs/c/ra/askwrite/
//   directory 1 2049 1306 /srv/bbs/c/ra/
//   file 0 FILENAME.SVY Ab12Cd 1318 1767312000123456789 1290 1767225600000000000
//   file 1 FILENAME.Q-A Xy34Zw 1319 1767312000223456789 - -
//   end 2
//
// One "directory" line per directory: its device and inode when the
// journal was written (the journal is acted on only in a directory of
// these) and how messages name it. One "file" line per target, in the
// order they are replaced: the directory's number, the target (a plain
// name), the six letters of its temporary name (TARGET.askwrite-Ab12Cd)
// and of its kept-old name (TARGET.askwrite-old-Ab12Cd), the identity of
// the new file and of the old one ("- -" when there was none): its inode
// and its modification time in nanoseconds, so an inode number that a
// later file reuses is not taken for it. Every target with an old file but
// the last is kept under its kept-old name.
// Bytes below 33, "%" and 127 are written as %XX.
//
// A journal names nothing but the targets, their temporary names and their
// kept-old names: a file line with a name that holds "/" or NUL, or is "."
// or "..", makes the whole journal invalid. Whether the commit got past its
// last rename is read from the last target's inode, not guessed from a
// missing temporary file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

// The journal's name: kJournalPrefix and six letters or digits.
inline constexpr char kJournalPrefix[] = ".askwrite-journal-";
// The name of the journal of earlier versions, which is never acted on.
inline constexpr char kOldJournalName[] = ".askwrite-journal";
// No journal this program writes is larger; a larger file of that name is
// not read.
inline constexpr std::size_t kLargestJournal = 32u << 20;

struct JournalDirectory {
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::string shown;  // how messages name it ("C:\RA\", "out/", "./")
};

struct JournalFile {
  std::size_t directory = 0;
  std::string target;
  std::string suffix;         // six letters or digits
  std::uint64_t newIno = 0;   // the new file's inode
  std::uint64_t newTime = 0;  // and its modification time, in nanoseconds
  std::uint64_t oldIno = 0;   // the old file's, 0 when there was none
  std::uint64_t oldTime = 0;
};

struct Journal {
  std::vector<JournalDirectory> directories;
  std::vector<JournalFile> files;
};

// The name a directory's journal has for the six letters.
std::string JournalName(std::string_view suffix);
// True for a journal's name (kJournalPrefix and six letters or digits).
bool IsJournalName(std::string_view name);
// True for six letters or digits.
bool IsNameSuffix(std::string_view suffix);
// True for a plain name a journal may name: not empty, not "." or "..",
// without "/" or NUL, short enough for its kept-old name.
bool IsPlainTarget(std::string_view name);

// The journal's lines, one at a time, for a commit of many files.
std::string JournalHead(const std::vector<JournalDirectory>& directories);
std::string JournalFileLine(const JournalFile& file);
std::string JournalEnd(std::size_t files);

// A journal as read: whole, or the start of one, cut off while it was
// written (the lines read whole are kept).
struct ParsedJournal {
  Journal journal;
  bool cutOff = false;
};

// The journal the bytes hold; an error (number 0, the reason) when they
// are not a journal this version acts on.
Result<ParsedJournal> ParseJournal(std::string_view bytes);
