#pragma once
// Core layer (files/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Core: the input of a command that reads a file as a stream, as coreutils
// do; includes only the standard library.
//
// "-" is standard input, and a pipe (/dev/stdin under a shell's pipe, a
// process substitution's /dev/fd/N) or a terminal is read to its end like a
// regular file. A directory is refused, and so is a FIFO that no program
// writes to when it is opened: waiting for a writer that may never come
// would hang the command. The full-screen program's loads don't use this:
// they read regular files only (files/regular_file.h).

#include <cstddef>
#include <string>

#include "text/result.h"

// The name reports give the input: "standard input" for "-".
std::string InputName(const std::string& path);

struct InputStream {
  int fd = -1;          // open for reading
  bool ownsFd = false;  // false for standard input, which stays open
  std::string first;    // bytes already read from fd (a FIFO's first read)
};

// Opens path ("-": standard input) for reading; reads on fd block.
Result<InputStream> OpenInputStream(const std::string& path);
void CloseInputStream(InputStream& in);

// Reads at most maxBytes from the start of path ("-": standard input).
Result<std::string> ReadInput(const std::string& path, std::size_t maxBytes);

// True when output names the file that input ("-": standard input) is,
// the same device and inode; false when either is not there.
bool IsSameFile(const std::string& input, const std::string& output);
