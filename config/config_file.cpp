/*
 * Turns the settings into a fixed block of bytes and back, and moves that block between memory and
 * disk. Saving goes from settings to record to bytes to a commit of one file; loading runs the
 * other way, and only the size is checked. Failures come back as a number with a reason.
 */
#include "config/config_file.h"

#include <cstring>

#include "files/file_commit.h"
#include "files/regular_file.h"

Result<ConfigRecord> ConfigRecord::Parse(std::string_view bytes) {
  if (bytes.size() < kConfigRecordSize)
    return Error{0, "is " + std::to_string(bytes.size()) + " bytes, a configuration file has 86"};
  ConfigRecord record;
  // A plain copy works because the record is all single bytes, with no padding or byte order to
  // mind.
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::string ConfigRecord::Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }

ConfigRecord ConfigRecord::Defaults() { return RecordFromSettings(WorkingSettings{}); }

Result<ConfigRecord> ReadConfigFile(const std::string& hostPath) {
  const Result<std::string> file = ReadRegularFile(hostPath, kConfigRecordSize);
  if (!file) return file.error();
  return ConfigRecord::Parse(*file);
}

Result<> WriteConfigFile(const std::string& hostPath, const ConfigRecord& record) {
  const CommitResult commit = CommitFiles({{hostPath, record.Bytes(), {}}});
  if (commit.ok()) return {};
  // If 40 of the 86 bytes went out, the error is 101; if none did, the system's own number is
  // kept.
  if (commit.step == CommitStep::Write && commit.partialWrite)
    return Error{kShortWriteError, ConfigErrorReason(kShortWriteError)};
  // The reason only: the message begins with the path.
  const std::size_t colon = commit.message.find(": ");
  // Cuts at the first ": " because a reason can hold another, as the one for an unflushed
  // directory does.
  return Error{commit.error, colon == std::string::npos ? commit.message : commit.message.substr(colon + 2)};
}

ConfigRecord RecordFromSettings(const WorkingSettings& settings) {
  ConfigRecord record;
  record.qaPathLength = settings.qaPath.length;
  record.qaPathChars = settings.qaPath.chars;
  record.svyPathLength = settings.svyPath.length;
  record.svyPathChars = settings.svyPath.chars;
  record.useMarkoffs = settings.useMarkoffs;
  record.askBeforeSaving = settings.askBeforeSaving;
  record.justifyLabels = settings.justifyLabels;
  record.monochrome = settings.monochrome;
  return record;
}

WorkingSettings SettingsFromRecord(const ConfigRecord& record) {
  WorkingSettings settings;
  // The length byte is as stored, 0 to 255, since Parse doesn't compare it with 40.
  settings.qaPath.AssignStored(record.qaPathLength, record.qaPathChars.data());
  settings.svyPath.AssignStored(record.svyPathLength, record.svyPathChars.data());
  settings.useMarkoffs = record.useMarkoffs;
  settings.askBeforeSaving = record.askBeforeSaving;
  settings.justifyLabels = record.justifyLabels;
  settings.monochrome = record.monochrome;
  return settings;
}

std::string ConfigErrorReason(int error) {
  // Tested first because 101 is the program's own number, for which strerror would give an
  // unrelated text.
  if (error == kShortWriteError) return "fewer than 86 bytes could be written";
  return std::strerror(error);
}

Result<> SaveConfig(const WorkingSettings& settings) {
  return WriteConfigFile(kConfigFileName, RecordFromSettings(settings));
}
