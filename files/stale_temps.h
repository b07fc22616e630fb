#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Temporary files that a killed write left beside its target.
//
// Files are replaced by writing NAME.askwrite-XXXXXX (six letters or
// digits) beside NAME and renaming it over NAME. A process killed in
// between (SIGKILL, power loss) leaves the temporary file, which is of no
// use once the commit's journal (files/commit_journal.h) is dealt with.
// The "askwrite-" part keeps the sysop's own files, such as NAME.backup,
// out of the match; an old file kept as NAME.askwrite-old-XXXXXX (which a
// message may name as holding the old content) never matches.

#include <set>
#include <string>
#include <string_view>

// The temporary name for target with the six-character suffix.
std::string TempName(std::string_view target, std::string_view suffix);
// The name the old target is kept under while the temporary file with the
// same suffix replaces it.
std::string KeptName(std::string_view target, std::string_view suffix);

// Removes, in one pass over the directory (open as dirFd), the regular
// files named like temporary files of one of targets (names in the
// directory; any target when it is empty) whose flock can be taken: a live writer
// holds one on each of its temporary files. Call with the directory's
// commit lock held. Tidying only: a file that can't be removed stays,
// without a report.
void RemoveStaleTemps(int dirFd, const std::set<std::string, std::less<>>& targets);
