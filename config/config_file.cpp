#include "config/config_file.h"

#include <cstring>

#include "files/file_commit.h"
#include "files/regular_file.h"

std::optional<ConfigRecord> ConfigRecord::Parse(std::string_view bytes, std::string& error) {
  if (bytes.size() < kConfigRecordSize) {
    error = "is " + std::to_string(bytes.size()) + " bytes, a configuration file has 86";
    return std::nullopt;
  }
  ConfigRecord record;
  std::memcpy(&record, bytes.data(), sizeof record);
  return record;
}

std::string ConfigRecord::Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }

ConfigRecord ConfigRecord::Defaults() { return RecordFromSettings(WorkingSettings{}); }

ConfigFileRead ReadConfigFile(const std::string& hostPath) {
  ConfigFileRead result;
  const RegularFileRead file = ReadRegularFile(hostPath, kConfigRecordSize);
  if (file.error != 0) {
    result.reason = file.reason;
    return result;
  }
  if (const auto record = ConfigRecord::Parse(file.bytes, result.reason)) {
    result.loaded = true;
    result.record = *record;
  }
  return result;
}

int WriteConfigFile(const std::string& hostPath, const ConfigRecord& record, std::string* reason) {
  const CommitResult commit = CommitFiles({{hostPath, record.Bytes(), {}}});
  int error = commit.error;
  if (commit.step == CommitStep::Write && commit.partialWrite) error = kShortWriteError;
  if (reason != nullptr) {
    // The reason only: the message begins with the path.
    const std::size_t colon = commit.message.find(": ");
    *reason = error == kShortWriteError ? ConfigErrorReason(error)
              : colon == std::string::npos ? commit.message
                                           : commit.message.substr(colon + 2);
  }
  return error;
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
  settings.qaPath.AssignStored(record.qaPathLength, record.qaPathChars.data());
  settings.svyPath.AssignStored(record.svyPathLength, record.svyPathChars.data());
  settings.useMarkoffs = record.useMarkoffs;
  settings.askBeforeSaving = record.askBeforeSaving;
  settings.justifyLabels = record.justifyLabels;
  settings.monochrome = record.monochrome;
  return settings;
}

std::string ConfigErrorReason(int error) {
  if (error == kShortWriteError) return "fewer than 86 bytes could be written";
  return std::strerror(error);
}

int SaveConfig(const WorkingSettings& settings) { return WriteConfigFile(kConfigFileName, RecordFromSettings(settings)); }
