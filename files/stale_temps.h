#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Temporary files that a killed write left beside its target.
//
// Files are replaced by writing NAME.askwrite-XXXXXX (six letters or
// digits) beside NAME and renaming it over NAME. A process killed before
// its journal (files/commit_journal.h) exists (SIGKILL, power loss) leaves
// the temporary file, of no use to anyone. Only the program's own kinds of
// file are tidied this way: NAME ending in .Q-A, .SVY or .SVX, or ASKWRITE.CFG
// and ASKWRITE.RCV, in any case. Any other name with an "askwrite-" part
// (notes.txt.askwrite-backup, NOTES.TXT.askwrite-abcdef) is the sysop's
// and stays; an old file kept as NAME.askwrite-old-XXXXXX (which a message
// may name as holding the old content) never matches.

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The temporary name for target with the six-character suffix.
std::string TempName(std::string_view target, std::string_view suffix);
// The name the old target is kept under while the temporary file with the
// same suffix replaces it.
std::string KeptName(std::string_view target, std::string_view suffix);

// True for NAME.askwrite-XXXXXX with NAME of one of the program's own kinds.
bool IsOwnTempName(std::string_view name);

// The names of the journals in the directory (open as dirFd;
// files/commit_journal.h), the earlier versions' name among them.
std::vector<std::string> ListJournals(int dirFd);

// Removes, in one pass over the directory, every regular file with an own
// temporary name (IsOwnTempName) that belongs to the user running the
// program, has no other name, and whose flock can be taken, but for those
// in keep (the temporary files of journals left in place, which tell how
// far their commits got). Call with the directory's commit lock held: every
// writer holds it while its temporary files exist. Tidying only: a file
// that can't be removed stays, without a report.
void RemoveStaleTemps(int dirFd, const std::set<std::string, std::less<>>& keep);
