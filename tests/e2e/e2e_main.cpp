// The main of every end-to-end suite: the program paths from the command
// line, then the tests. A suite built with ASKWRITE_E2E_PROBE also needs the
// probe's path.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "e2e_main.h"

std::string askwriteBinary;
std::string probeBinary;

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef ASKWRITE_E2E_PROBE
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s path/to/askwrite path/to/askwrite_terminal_probe\n", argv[0]);
    return 2;
  }
  probeBinary = std::filesystem::absolute(argv[2]).string();
#else
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/askwrite\n", argv[0]);
    return 2;
  }
#endif
  askwriteBinary = std::filesystem::absolute(argv[1]).string();
  return RUN_ALL_TESTS();
}
