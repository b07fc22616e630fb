#include "config/config_file.h"

#include <cstring>

#include "config/file_commit.h"
#include "config/regular_file.h"
#include "config/settings.h"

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

ConfigRecord ConfigRecord::Defaults() {
  ConfigRecord record;
  const std::string_view qa = "C:\\RA\\";
  const std::string_view svy = "C:\\RA\\ASKWRITE\\";
  record.qaPathLength = static_cast<std::uint8_t>(qa.size());
  std::memcpy(record.qaPathChars.data(), qa.data(), qa.size());
  record.svyPathLength = static_cast<std::uint8_t>(svy.size());
  std::memcpy(record.svyPathChars.data(), svy.data(), svy.size());
  record.useMarkoffs = 1;
  record.askBeforeSaving = 0;
  record.justifyLabels = 1;
  record.monochrome = 0;
  return record;
}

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

ConfigRecord RecordFromSettings() {
  ConfigRecord record;
  record.qaPathLength = qaPath.length;
  record.qaPathChars = qaPath.chars;
  record.svyPathLength = svyPath.length;
  record.svyPathChars = svyPath.chars;
  record.useMarkoffs = useMarkoffs;
  record.askBeforeSaving = askBeforeSaving;
  record.justifyLabels = justifyLabels;
  record.monochrome = monochrome;
  return record;
}

void SettingsFromRecord(const ConfigRecord& record) {
  qaPath.AssignStored(record.qaPathLength, record.qaPathChars.data());
  svyPath.AssignStored(record.svyPathLength, record.svyPathChars.data());
  useMarkoffs = record.useMarkoffs;
  askBeforeSaving = record.askBeforeSaving;
  justifyLabels = record.justifyLabels;
  monochrome = record.monochrome;
}

std::string ConfigErrorReason(int error) {
  if (error == kShortWriteError) return "fewer than 86 bytes could be written";
  return std::strerror(error);
}

int SaveConfig() { return WriteConfigFile(kConfigFileName, RecordFromSettings()); }
