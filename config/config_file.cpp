#include "config/config_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/settings.h"
#include "config/stale_temps.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

ConfigRecord configRecord;

namespace {

// Reads exactly one record. False when the file is missing, unreadable or
// holds fewer than 86 bytes.
bool ReadRecord(ConfigRecord& record) {
  const int fd = ::open(kConfigFileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto* bytes = reinterpret_cast<std::uint8_t*>(&record);
  std::size_t got = 0;
  while (got < sizeof record) {
    const ssize_t n = ::read(fd, bytes + got, sizeof record - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == sizeof record;
}

// The mode a replacement file gets: the old file's, or what creating a new
// file would give.
mode_t ReplacementMode(const char* path) {
  struct stat st{};
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes the record to the file through a temporary file beside it.
// Returns 0 or the error number.
int WriteRecord(const ConfigRecord& record) {
  // An existing file that we may not write stays as it is, even where the
  // directory would let us replace it.
  if (::access(kConfigFileName, F_OK) == 0 && ::access(kConfigFileName, W_OK) != 0) return errno;
  std::string temp = TempTemplateFor(kConfigFileName);
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = 0;
  if (::fchmod(fd, ReplacementMode(kConfigFileName)) != 0) error = errno;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  std::size_t put = 0;
  while (error == 0 && put < sizeof record) {
    const ssize_t n = ::write(fd, bytes + put, sizeof record - put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = put == 0 ? errno : kShortWriteError;
    else if (n == 0) error = kShortWriteError;
    else put += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), kConfigFileName) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    return error;
  }
  RemoveStaleTemps(kConfigFileName);  // what a killed write left
  return 0;
}

void StoreText(const CountedText<40>& text, std::uint8_t& length, std::array<std::uint8_t, 40>& chars) {
  length = text.length;
  chars = text.chars;
}

void SettingsToRecord() {
  StoreText(qaPath, configRecord.qaPathLength, configRecord.qaPathChars);
  StoreText(svyPath, configRecord.svyPathLength, configRecord.svyPathChars);
  configRecord.useMarkoffs = useMarkoffs;
  configRecord.askBeforeSaving = askBeforeSaving;
  configRecord.justifyLabels = justifyLabels;
  configRecord.monochrome = monochrome;
}

void RecordToSettings() {
  qaPath.AssignStored(configRecord.qaPathLength, configRecord.qaPathChars.data());
  svyPath.AssignStored(configRecord.svyPathLength, configRecord.svyPathChars.data());
  useMarkoffs = configRecord.useMarkoffs;
  askBeforeSaving = configRecord.askBeforeSaving;
  justifyLabels = configRecord.justifyLabels;
  monochrome = configRecord.monochrome;
}

}  // namespace

std::string ConfigErrorReason(int error) {
  if (error == kShortWriteError) return "fewer than 86 bytes could be written";
  return std::strerror(error);
}

void LoadConfig() {
  configRecord = ConfigRecord{};
  configCreated = !ReadRecord(configRecord);
  if (configCreated) {
    SetDefaultSettings();
    SettingsToRecord();
    if (const int error = WriteRecord(configRecord); error != 0)
      FatalError(error, "askwrite: cannot create " + std::string(kConfigFileName) + ": " +
                            ConfigErrorReason(error));
  }
  RecordToSettings();
  SelectPalette(monochrome != 0);
}

int SaveConfig() {
  SettingsToRecord();
  return WriteRecord(configRecord);
}

void ConfigMissingBox() {
  SetWindow(23, 9, 58, 14);
  Beep();
  SetForeground(11);
  SetBackground(4);
  FrameWindow("", BoxSingle, 79, 79);
  ClearWindow();
  CenterLine(2, "ASKWRITE.CFG missing or corrupt!");
  SetForeground(15);
  CenterLine(3, "Creating new configuration file!");
  Pause(4000);
  SetBackground(0);
  SetWindow(1, 1, 80, 25);
  ClearWindow();
}
