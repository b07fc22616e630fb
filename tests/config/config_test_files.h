#pragma once
// Files for the configuration tests: raw bytes in and out, and records
// built from their fields.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>

// In a namespace of their own: other test files have helpers of the same
// names, and one test binary holds them all.
namespace config_test {

inline std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The 86 bytes of a record: two counted texts of capacity 40, four switches.
inline std::string RecordBytes(std::string_view qa, std::string_view svy, std::uint8_t markoffs, std::uint8_t ask,
                               std::uint8_t justify, std::uint8_t mono) {
  std::string record(86, '\0');
  record[0] = static_cast<char>(qa.size());
  record.replace(1, qa.size(), qa);
  record[41] = static_cast<char>(svy.size());
  record.replace(42, svy.size(), svy);
  record[82] = static_cast<char>(markoffs);
  record[83] = static_cast<char>(ask);
  record[84] = static_cast<char>(justify);
  record[85] = static_cast<char>(mono);
  return record;
}

inline std::string GoldenDefaultConfig() {
  return ReadBytes(std::filesystem::path(ASKWRITE_TEST_DATA) / "config" / "default.cfg").value_or("");
}

// Sets the file's modification time to a fixed moment long ago, so that any
// later write shows in its time stamp.
inline void BackdateFile(const char* path) {
  const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
  ::utimensat(AT_FDCWD, path, times, 0);
}

inline timespec ModificationTime(const char* path) {
  struct stat st {};
  ::stat(path, &st);
  return st.st_mtim;
}

}  // namespace config_test
