#pragma once
// Core layer (config/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// ASKWRITE.CFG: the configuration record in the current directory, loaded
// once at start-up and written by the configuration screen. No screens
// here: start-up (app/) loads it and shows what happened.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "text/result.h"

// The whole file: 86 bytes, no header. The two prefixes are counted texts of
// capacity 40 (a length byte, then 40 character bytes of which only the
// first length bytes mean anything). A switch byte counts as on for any
// value other than 0.
struct ConfigRecord {
  std::uint8_t qaPathLength = 0;
  std::array<std::uint8_t, 40> qaPathChars{};
  std::uint8_t svyPathLength = 0;
  std::array<std::uint8_t, 40> svyPathChars{};
  std::uint8_t useMarkoffs = 0;
  std::uint8_t askBeforeSaving = 0;
  std::uint8_t justifyLabels = 0;
  std::uint8_t monochrome = 0;

  // The first 86 bytes as a record; bytes after them are ignored. Fewer
  // bytes are an error ("is 50 bytes, a configuration file has 86").
  static Result<ConfigRecord> Parse(std::string_view bytes);
  std::string Bytes() const;  // exactly 86 bytes
  // The record of a fresh ASKWRITE.CFG.
  static ConfigRecord Defaults();
  bool operator==(const ConfigRecord&) const = default;
};
static_assert(sizeof(ConfigRecord) == 86);
static_assert(offsetof(ConfigRecord, qaPathLength) == 0);
static_assert(offsetof(ConfigRecord, svyPathLength) == 41);
static_assert(offsetof(ConfigRecord, useMarkoffs) == 82);
static_assert(offsetof(ConfigRecord, askBeforeSaving) == 83);
static_assert(offsetof(ConfigRecord, justifyLabels) == 84);
static_assert(offsetof(ConfigRecord, monochrome) == 85);

inline constexpr const char* kConfigFileName = "ASKWRITE.CFG";
inline constexpr std::size_t kConfigRecordSize = 86;
// The error number reported when fewer than 86 bytes could be written.
inline constexpr int kShortWriteError = 101;

// Reads the file at hostPath: regular files only (opened without blocking
// and checked with fstat, so a FIFO or a device never blocks the program).
// The record of the file's first 86 bytes, or why there is none: the file
// is missing, can't be opened, isn't a regular file or is shorter than 86
// bytes (the program then creates it with the defaults; its caller
// decides).
Result<ConfigRecord> ReadConfigFile(const std::string& hostPath);

// Writes the record to the file through the one commit (files/file_commit.h):
// a temporary file beside it that then replaces it, so a failed write never
// leaves a truncated file. The error's number is kShortWriteError when the
// record could be written only in part, and its text the reason alone (no
// path).
Result<> WriteConfigFile(const std::string& hostPath, const ConfigRecord& record);

// Working settings (config/settings.h) as a record, and back.
ConfigRecord RecordFromSettings(const WorkingSettings& settings);
WorkingSettings SettingsFromRecord(const ConfigRecord& record);

// Writes the settings to ASKWRITE.CFG in the current directory, as
// WriteConfigFile does. The settings are not touched either way.
Result<> SaveConfig(const WorkingSettings& settings);

// The system's reason for an error number from SaveConfig (as the
// configuration screen shows it).
std::string ConfigErrorReason(int error);
