#pragma once
// Core layer: may include core headers only (config/, questionnaire/).
// Temporary files that a killed write left beside its target.
//
// Files are replaced by writing NAME.askwrite-XXXXXX (mkstemp's six letters
// and digits) beside NAME and renaming it over NAME. A process killed in
// between (SIGKILL, power loss) leaves the temporary file; once a later
// write has replaced NAME, those leftovers are of no use. The "askwrite-"
// part keeps the sysop's own files, such as NAME.backup, out of the match.

#include <string>

// The mkstemp template for a temporary file beside hostTarget.
std::string TempTemplateFor(const std::string& hostTarget);

// Removes the regular files named hostTarget + ".askwrite-" + six letters or
// digits in the target's directory whose flock can be taken: a live writer
// holds one on each of its temporary files. Tidying only: a file that can't
// be removed stays, without a report.
void RemoveStaleTemps(const std::string& hostTarget);
