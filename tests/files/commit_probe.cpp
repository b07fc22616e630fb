// A program that makes one commit of the files on its command line, each
// given as PATH=BYTES, so the system-call tests can watch a commit under
// strace with nothing else of the program around it.

#include <cstdio>
#include <string>
#include <vector>

#include "files/file_commit.h"

int main(int argc, char** argv) {
  std::vector<FileToWrite> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "commit_probe: %s: not PATH=BYTES\n", argv[i]);
      return 2;
    }
    files.push_back({arg.substr(0, equals), arg.substr(equals + 1), {}});
  }
  const CommitResult result = CommitFiles(files);
  if (!result.ok()) {
    std::fprintf(stderr, "commit_probe: %s\n", result.message.c_str());
    return 1;
  }
  return 0;
}
