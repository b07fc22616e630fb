#pragma once
// Files of bytes for the tests: read and write them whole, and the golden
// files under tests/data. Header only, and needs nothing but the standard
// library, so a test program of any layer can use it.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A golden file by its path under tests/data.
inline std::string Golden(const std::string& name) {
  return ReadBytes(std::filesystem::path(ASKWRITE_TEST_DATA) / name);
}
