#pragma once
// The system calls in a log of strace -y that create, rename, remove or
// write a file, for the tests that hold "changes nothing on disk" at the
// system calls. Header only, and needs nothing but the standard library.

#include <fstream>
#include <set>
#include <string>
#include <vector>

// One line each. Writes to standard output and error (descriptors 1 and
// 2), to pipes and sockets, and opens and writes of devices (/dev/tty) are
// the program's talk, not files.
inline std::vector<std::string> WritingCalls(const std::string& log) {
  static const std::set<std::string> kAlways = {"creat",     "rename",         "renameat",  "renameat2", "unlink",
                                                "unlinkat",  "rmdir",          "link",      "linkat",    "symlink",
                                                "symlinkat", "mkdir",          "mkdirat",   "mknod",     "mknodat",
                                                "truncate",  "ftruncate",      "fallocate", "chmod",     "fchmod",
                                                "fchmodat",  "chown",          "fchown",    "fchownat",  "lchown",
                                                "utimensat", "copy_file_range"};
  static const std::set<std::string> kWrites = {"write", "pwrite64", "writev", "pwritev", "pwritev2", "sendfile"};
  std::vector<std::string> found;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // strace -f starts a line with the process id.
    if (const std::size_t space = line.find(' ');
        space != std::string::npos && line.find_first_not_of("0123456789") == space)
      line = line.substr(line.find_first_not_of(' ', space));
    const std::size_t paren = line.find('(');
    if (paren == std::string::npos || line.starts_with("+++") || line.starts_with("---")) continue;
    const std::string call = line.substr(0, paren);
    const std::string args = line.substr(paren + 1);
    bool writes = kAlways.contains(call);
    if (call == "open" || call == "openat" || call == "openat2")
      writes = (args.find("O_WRONLY") != std::string::npos || args.find("O_RDWR") != std::string::npos ||
                args.find("O_CREAT") != std::string::npos || args.find("O_TRUNC") != std::string::npos) &&
               args.find("\"/dev/") == std::string::npos;
    if (kWrites.contains(call)) {
      // The descriptor as strace -y shows it: "5</path>", "5<pipe:[123]>".
      const std::size_t open = args.find('<');
      const std::string path = open == std::string::npos ? "" : args.substr(open + 1);
      writes = !args.starts_with("1<") && !args.starts_with("2<") && path.starts_with("/") &&
               !path.starts_with("/dev/");
    }
    if (writes) found.push_back(line);
  }
  return found;
}
