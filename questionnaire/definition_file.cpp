/*
 * Turns the byte image of a definition record into a Questionnaire and back, and reads such
 * records from disk. Loading goes from path to bytes to Parse to QuestionnaireFromRecord, and a
 * failing stage hands its error up as a Result. BuildDefinitionRecord goes the other way but
 * writes no file. Store and Take tie a stored field's size to its counted text at compile time, so
 * a capacity changed on one side alone doesn't build.
 */
#include "questionnaire/definition_file.h"

#include <cstring>

#include "files/file_location.h"
#include "files/regular_file.h"
#include "script/script_import.h"

namespace {

// Writes the text over the length byte and the first character bytes of a
// stored field; the bytes behind it keep what they held.
template <std::size_t Bytes, std::size_t N>
void Store(std::array<std::uint8_t, Bytes>& field, const CountedText<N>& text) {
  static_assert(Bytes == N + 1);
  field[0] = text.length;
  for (std::size_t i = 0; i < text.Size(); ++i) field[1 + i] = text[i];
}

template <std::size_t Bytes, std::size_t N>
void Take(CountedText<N>& text, const std::array<std::uint8_t, Bytes>& field) {
  static_assert(Bytes == N + 1);
  text.AssignStored(field[0], field.data() + 1);
}

template <std::size_t Bytes>
void Dots(std::array<std::uint8_t, Bytes>& field) {
  field.fill('.');
  // fill has covered the length byte too; left at '.', an empty field would claim 46 characters.
  field[0] = 0;
}

}  // namespace

Result<DefinitionRecord> DefinitionRecord::Parse(std::string_view bytes) {
  // A script given where a definition file belongs would load as garbage
  // and be saved over; it is named for what it is, whatever its size (most
  // are shorter than a record).
  if (LooksLikeScript(bytes.substr(0, kDefinitionRecordSize)))
    return Error{0, "is a questionnaire script (.Q-A), not a definition file (.SVY)"};
  if (bytes.size() < kDefinitionRecordSize)
    return Error{0, "is " + std::to_string(bytes.size()) + " bytes, a definition file has " +
                        std::to_string(kDefinitionRecordSize)};
  DefinitionRecord record;
  // Copying over the struct works because it consists of bytes only and its size is asserted to be
  // 1839; the test above makes sure that many bytes are there.
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

// The size is given explicitly because the record may hold zero bytes, at which a plain C string
// would end.
std::string DefinitionRecord::Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }

DefinitionRecord BuildDefinitionRecord(const Questionnaire& qn) {
  DefinitionRecord record{};
  // The dots have to go in before any Store: Dots sets the length byte to 0 and would wipe a text
  // already stored.
  for (auto& field : record.headers) Dots(field);
  for (auto& field : record.questionTexts) Dots(field);
  for (auto& field : record.outputLabels) Dots(field);
  for (auto& field : record.answerLengths) Dots(field);

  Store(record.outputName, qn.outputName);
  record.questionColor = qn.questionColor;
  record.markoffColor = qn.markoffColor;
  record.borderColor = qn.borderColor;
  // The unsigned type keeps the bits of a negative level for the split: -2 is 0xFFFE and is stored
  // as FE FF, low byte first.
  const auto security = static_cast<std::uint16_t>(qn.security);
  record.security = {static_cast<std::uint8_t>(security & 0xFF), static_cast<std::uint8_t>(security >> 8)};
  Store(record.centerHeaders, qn.centerHeaders);
  for (int h = 0; h < 3; ++h) Store(record.headers[h], qn.headers[h]);
  for (int q = 1; q <= kQuestionSlots; ++q) {
    Store(record.questionTexts[q - 1], qn.Slot(q).questionText);
    Store(record.outputLabels[q - 1], qn.Slot(q).outputLabel);
    Store(record.answerLengths[q - 1], qn.Slot(q).answerLength);
  }
  record.flagActions = qn.flagActions;
  return record;
}

Questionnaire QuestionnaireFromRecord(const DefinitionRecord& record) {
  Questionnaire qn;
  Take(qn.outputName, record.outputName);
  qn.questionColor = record.questionColor;
  qn.markoffColor = record.markoffColor;
  qn.borderColor = record.borderColor;
  // The two bytes are joined as an int, so FE FF gives 65534, which the cast brings back to -2.
  qn.security = static_cast<std::int16_t>(record.security[0] | (record.security[1] << 8));
  Take(qn.centerHeaders, record.centerHeaders);
  for (int h = 0; h < 3; ++h) Take(qn.headers[h], record.headers[h]);
  for (int q = 1; q <= kQuestionSlots; ++q) {
    Take(qn.Slot(q).questionText, record.questionTexts[q - 1]);
    Take(qn.Slot(q).outputLabel, record.outputLabels[q - 1]);
    Take(qn.Slot(q).answerLength, record.answerLengths[q - 1]);
  }
  qn.flagActions = record.flagActions;
  return qn;
}

Result<DefinitionRecord> ReadDefinitionRecord(const std::string& hostPath) {
  const Result<std::string> file = ReadRegularFile(hostPath, kDefinitionRecordSize);
  if (!file) return file.error();
  return DefinitionRecord::Parse(*file);
}

Result<Questionnaire> ReadDefinitionFile(const std::string& hostPath) {
  const Result<DefinitionRecord> record = ReadDefinitionRecord(hostPath);
  if (!record) return Error{record.error().number, hostPath + ": " + record.error().text};
  return QuestionnaireFromRecord(*record);
}

bool FileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const Result<HostPath> host = ResolveDosPath(dosPath);
  // Asking for 0 bytes still goes through the opening checks, so success alone answers the
  // question.
  return host && ReadRegularFile(host->path, 0).ok();
}
