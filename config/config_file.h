#pragma once
// ASKWRITE.CFG: the configuration record in the current directory, loaded
// once at start-up and written by the configuration screen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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
};
static_assert(sizeof(ConfigRecord) == 86);
static_assert(offsetof(ConfigRecord, qaPathLength) == 0);
static_assert(offsetof(ConfigRecord, svyPathLength) == 41);
static_assert(offsetof(ConfigRecord, useMarkoffs) == 82);
static_assert(offsetof(ConfigRecord, askBeforeSaving) == 83);
static_assert(offsetof(ConfigRecord, justifyLabels) == 84);
static_assert(offsetof(ConfigRecord, monochrome) == 85);

inline constexpr const char* kConfigFileName = "ASKWRITE.CFG";
// The error number reported when fewer than 86 bytes could be written.
inline constexpr int kShortWriteError = 101;

// The buffer the file is read into and written from; used only while the
// file is read or written.
extern ConfigRecord configRecord;

// Reads ASKWRITE.CFG into the working settings, or creates it with the
// defaults when it is missing, unreadable or shorter than 86 bytes (setting
// configCreated). The file is opened for reading only, so a read-only file
// is a valid configuration. When the file cannot be created the program
// ends with a fatal error whose exit code is the error number. Selects the
// palette from the monochrome switch.
void LoadConfig();

// Writes the working settings to ASKWRITE.CFG through a temporary file in
// the same directory that then replaces it, so a failed write never leaves
// a truncated file. Returns 0, or the error number (kShortWriteError when
// the record could not be written in full). The working settings are not
// touched either way.
int SaveConfig();

// The system's reason for an error number from SaveConfig.
std::string ConfigErrorReason(int error);

// The message box shown after the title screen when the file was created.
void ConfigMissingBox();
