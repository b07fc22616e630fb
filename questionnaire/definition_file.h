#pragma once
// The .SVY definition file: one 1839-byte record holding the questionnaire,
// with no header, version or checksum. Every counted text takes its capacity
// + 1 bytes (a length byte, then the character bytes); integers are
// little-endian. All fields are bytes, so the struct has no padding and is
// the file image itself.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kDefinitionRecordSize = 1839;

struct DefinitionRecord {
  std::array<std::uint8_t, 14> outputName;                        // offset 0
  std::uint8_t questionColor;                                     // 14
  std::uint8_t markoffColor;                                      // 15
  std::uint8_t borderColor;                                       // 16
  std::array<std::array<std::uint8_t, 62>, 3> headers;            // 17
  std::array<std::array<std::uint8_t, 56>, 20> questionTexts;     // 203
  std::array<std::array<std::uint8_t, 21>, 20> outputLabels;      // 1323
  std::array<std::array<std::uint8_t, 3>, 20> answerLengths;      // 1743
  std::array<std::uint8_t, 2> security;                           // 1803, signed 16-bit
  std::array<std::array<std::uint8_t, 8>, 4> flagActions;         // 1805, A1..A8 first, D8 last
  std::array<std::uint8_t, 2> centerHeaders;                      // 1837
};

static_assert(sizeof(DefinitionRecord) == kDefinitionRecordSize);
static_assert(offsetof(DefinitionRecord, headers) == 17);
static_assert(offsetof(DefinitionRecord, questionTexts) == 203);
static_assert(offsetof(DefinitionRecord, outputLabels) == 1323);
static_assert(offsetof(DefinitionRecord, answerLengths) == 1743);
static_assert(offsetof(DefinitionRecord, security) == 1803);
static_assert(offsetof(DefinitionRecord, flagActions) == 1805);
static_assert(offsetof(DefinitionRecord, centerHeaders) == 1837);

// The file image of the questionnaire as the sysop left it. Unused character
// bytes of headers, question texts, labels and answer lengths hold "."; those
// of outputName and centerHeaders hold 0.
DefinitionRecord BuildDefinitionRecord();

// Copies a record into the questionnaire: every stored field, each counted
// text cut to its capacity when its length byte is larger. questionLimit and
// currentQuestion are not part of the record and stay as they are.
void ApplyDefinitionRecord(const DefinitionRecord& record);

// True when the DOS path is not empty, maps to a host path and the file can
// be opened for reading. Nothing is read.
bool FileExists(std::string_view dosPath);

// Loads svyPath + name + ".SVY" into the questionnaire. When the file is
// missing, can't be read or is shorter than one record, it says so on row 16
// (with the reason on row 17), waits for a key and changes nothing. Bytes
// after the first record are ignored.
void LoadDefinition(std::string_view name);

// The load failure message for the DOS path and the reason; waits for a key,
// puts the desktop pattern back on rows 16-17 and leaves the window set to
// the inside of the filenames screen's frame.
void ShowLoadError(std::string_view dosPath, std::string_view reason);
