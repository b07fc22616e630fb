#pragma once
// The golden files under tests/data, for the test programs (which are given
// ASKWRITE_TEST_DATA), and the whole-file reads and writes beside them.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/file_bytes.h"

// A golden file by its path under tests/data. One that can't be opened
// throws, so the test fails naming it instead of comparing with nothing.
inline std::string Golden(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(ASKWRITE_TEST_DATA) / name;
  if (!std::ifstream(path, std::ios::binary)) throw std::runtime_error("no golden file " + path.string());
  return ReadBytes(path);
}
