#pragma once
// Core layer (questionnaire/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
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

#include "questionnaire/questionnaire.h"
#include "text/result.h"

constexpr std::size_t kDefinitionRecordSize = 1839;

struct DefinitionRecord {
  std::array<std::uint8_t, 14> outputName;                     // offset 0
  std::uint8_t questionColor;                                  // 14
  std::uint8_t markoffColor;                                   // 15
  std::uint8_t borderColor;                                    // 16
  std::array<std::array<std::uint8_t, 62>, 3> headers;         // 17
  std::array<std::array<std::uint8_t, 56>, 20> questionTexts;  // 203
  std::array<std::array<std::uint8_t, 21>, 20> outputLabels;   // 1323
  std::array<std::array<std::uint8_t, 3>, 20> answerLengths;   // 1743
  std::array<std::uint8_t, 2> security;                        // 1803, signed 16-bit
  std::array<std::array<std::uint8_t, 8>, 4> flagActions;      // 1805, A1..A8 first, D8 last
  std::array<std::uint8_t, 2> centerHeaders;                   // 1837

  // Bytes in: the record, from the first 1839 bytes (bytes after them are
  // ignored); fewer bytes are an error ("is 1838 bytes, a definition file
  // has 1839").
  static Result<DefinitionRecord> Parse(std::string_view bytes);
  std::string Bytes() const;  // exactly 1839 bytes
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
DefinitionRecord BuildDefinitionRecord(const Questionnaire& q);

// The questionnaire a record holds: every stored field, each counted text
// cut to its capacity when its length byte is larger. questionLimit is not
// part of the record and has its default; a caller loading into a run keeps
// its own.
Questionnaire QuestionnaireFromRecord(const DefinitionRecord& record);

// Reads a .SVY by host path: regular files only (opened without blocking
// and checked with fstat), the whole record. The error's text is
// "PATH: reason".
Result<Questionnaire> ReadDefinitionFile(const std::string& hostPath);
// The same, giving the record, and the reason alone as the error's text
// ("is 12 bytes, a definition file has 1839", "not a regular file: a FIFO").
Result<DefinitionRecord> ReadDefinitionRecord(const std::string& hostPath);

// True when the DOS path is not empty, maps to a host path and names a
// regular file that can be opened for reading. Nothing is read.
bool FileExists(std::string_view dosPath);
