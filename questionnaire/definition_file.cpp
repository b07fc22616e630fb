#include "questionnaire/definition_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/file_location.h"
#include "config/settings.h"
#include "questionnaire/questionnaire.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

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

DefinitionRecord BuildDefinitionRecord() {
  DefinitionRecord record{};
  for (auto& field : record.headers) Dots(field);
  for (auto& field : record.questionTexts) Dots(field);
  for (auto& field : record.outputLabels) Dots(field);
  for (auto& field : record.answerLengths) Dots(field);

  const Questionnaire& qn = questionnaire;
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

void ApplyDefinitionRecord(const DefinitionRecord& record) {
  Questionnaire& qn = questionnaire;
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
}

bool FileExists(std::string_view dosPath) {
  if (dosPath.empty()) return false;
  const HostPath host = ResolveDosPath(dosPath);
  if (!host.ok()) return false;
  std::FILE* file = std::fopen(host.path.c_str(), "rb");
  if (file == nullptr) return false;
  return std::fclose(file) == 0;
}

void LoadDefinition(std::string_view name) {
  const std::string dosPath = svyPath.Str() + std::string(name) + ".SVY";
  const HostPath host = ResolveDosPath(dosPath);
  if (!host.ok()) {
    ShowLoadError(dosPath, host.error);
    return;
  }
  std::FILE* file = std::fopen(host.path.c_str(), "rb");
  if (file == nullptr) {
    ShowLoadError(dosPath, std::strerror(errno));
    return;
  }
  DefinitionRecord record{};
  const std::size_t got = std::fread(&record, 1, sizeof record, file);
  const int readError = std::ferror(file) ? errno : 0;
  std::fclose(file);  // opened for reading only: nothing to lose on close
  if (readError != 0) {
    ShowLoadError(dosPath, std::strerror(readError));
    return;
  }
  if (got < sizeof record) {
    ShowLoadError(dosPath, "only " + std::to_string(got) + " of " + std::to_string(sizeof record) + " bytes");
    return;
  }
  ApplyDefinitionRecord(record);
}

void ShowLoadError(std::string_view dosPath, std::string_view reason) {
  HideCursor();
  SetWindow(1, 1, 80, 25);
  SetForeground(16);  // black, blinking
  SetBackground(7);
  // A long path wraps onto the next row; the reason goes below it.
  const std::string message = " File " + std::string(dosPath) + " missing or invalid file format! ";
  const int messageRows = static_cast<int>((message.size() + 79) / 80);
  const int reasonRow = 16 + messageRows;
  CenterLine(16, message);
  CenterLine(reasonRow, " " + std::string(reason) + " ");
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
  SetWindow(1, 16, 80, reasonRow);
  FillWindow(176, 7);
  SetWindow(21, 9, 59, 13);
}
