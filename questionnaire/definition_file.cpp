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
  field[0] = 0;
}

}  // namespace

std::optional<DefinitionRecord> DefinitionRecord::Parse(std::string_view bytes, std::string& error) {
  if (bytes.size() < kDefinitionRecordSize) {
    error = "is " + std::to_string(bytes.size()) + " bytes, a definition file has " +
            std::to_string(kDefinitionRecordSize);
    return std::nullopt;
  }
  // A script given where a definition file belongs would load as garbage
  // and be saved over; it is named for what it is.
  if (LooksLikeScript(bytes.substr(0, kDefinitionRecordSize))) {
    error = "is a questionnaire script (.Q-A), not a definition file (.SVY)";
    return std::nullopt;
  }
  DefinitionRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::string DefinitionRecord::Bytes() const {
  return std::string(reinterpret_cast<const char*>(this), sizeof *this);
}

DefinitionRecord BuildDefinitionRecord(const Questionnaire& qn) {
  DefinitionRecord record{};
  for (auto& field : record.headers) Dots(field);
  for (auto& field : record.questionTexts) Dots(field);
  for (auto& field : record.outputLabels) Dots(field);
  for (auto& field : record.answerLengths) Dots(field);

  Store(record.outputName, qn.outputName);
  record.questionColor = qn.questionColor;
  record.markoffColor = qn.markoffColor;
  record.borderColor = qn.borderColor;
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

bool ReadDefinitionRecord(const std::string& hostPath, DefinitionRecord& out, std::string& reason) {
  const RegularFileRead file = ReadRegularFile(hostPath, kDefinitionRecordSize);
  if (file.error != 0) {
    reason = file.reason;
    return false;
  }
  const auto record = DefinitionRecord::Parse(file.bytes, reason);
  if (!record) return false;
  out = *record;
  return true;
}

bool ReadDefinitionFile(const std::string& hostPath, Questionnaire& out, std::string& error) {
  DefinitionRecord record;
  std::string reason;
  if (!ReadDefinitionRecord(hostPath, record, reason)) {
    error = hostPath + ": " + reason;
    return false;
  }
  out = QuestionnaireFromRecord(record);
  return true;
}

bool FileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const HostPath host = ResolveDosPath(dosPath);
  if (!host.ok()) return false;
  return ReadRegularFile(host.path, 0).error == 0;
}
