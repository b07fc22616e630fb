#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Where files go on Linux: a DOS-style path ("C:\RA\SURVEY.SVY", or a bare
// name for the current directory) mapped to a host path. Every file the
// program opens by a configured prefix goes through here.
//
// "\" separates directories ("/" is taken as one too, as DOS does), and a
// path without a drive or a leading "\" is relative to the current
// directory. A drive "X:" stands for the directory in the environment
// variable ASKWRITE_DRIVE_X; a leading "\" without a drive is the root of
// the current drive, C:, as on DOS, so nothing ever resolves to the host's
// root unless a drive variable says so. Each directory matches an existing
// entry regardless of case, so "C:\RA\" finds /srv/bbs/c/ra/. The file
// name is kept as written unless a file of that name exists in another
// case. "." is dropped and ".." goes up one level, but never above a
// drive's root; a path without a drive is on the current drive, so its
// ".." climbs from the current directory at most to that drive's root (and
// not at all when the current directory is on no mapped drive).

#include <string>
#include <string_view>

#include "text/result.h"

struct HostPath {
  std::string path;  // the host path
  // The drive's directory that path starts with, or "." for the current
  // directory: the part a commit opens as it is (files/file_commit.h).
  std::string root;
};

// A path that ends with a separator gives a host path that ends with "/";
// an empty path gives ".". A drive with no mapping gives an error naming
// the variable to set (why the DOS path has no host path).
Result<HostPath> ResolveDosPath(std::string_view dosPath);

// The environment variable that maps a drive letter: ASKWRITE_DRIVE_C.
std::string DriveVariable(char drive);

// True when the name can be used as the base of a file in the configured
// directories: not empty, not "." or "..", and no "/", "\", ":" (a drive),
// NUL or other control byte. A name loaded from a .SVY file is outside input.
bool IsPlainFileName(std::string_view name);
