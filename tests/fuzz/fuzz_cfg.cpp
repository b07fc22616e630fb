// Any bytes as ASKWRITE.CFG. Loading either takes the record (a file of at
// least 86 bytes) or replaces the file with the defaults; either way the
// settings are within their capacities, the prefixes map to a host path or
// to a reason, and saving the settings and loading them again gives the
// same settings.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "app/load_config.h"
#include "config/config_file.h"
#include "files/file_location.h"
#include "config/settings.h"
#include "fuzz/fuzz_scratch.h"
#include "textscreen/drawing.h"
#include "terminal/headless_console.h"
#include "textscreen/text_screen.h"
#include "support/file_bytes.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_cfg: %s\n", what.c_str());
  std::abort();
}

struct Settings {
  CountedText<40> qa, svy;
  std::uint8_t switches[4];
  bool operator==(const Settings&) const = default;
};

Settings Current(const WorkingSettings& s) {
  return {s.qaPath, s.svyPath, {s.useMarkoffs, s.askBeforeSaving, s.justifyLabels, s.monochrome}};
}

// Loads ASKWRITE.CFG into a new run on the console; true when it had to be
// created.
bool Load(HeadlessConsole& console, WorkingSettings& settings) {
  Run run(console);
  try {
    const bool created = LoadConfig(run);
    settings = run.settings;
    return created;
  } catch (const ProgramEnded& end) {
    Fail("loading ended the program: " + end.message);
  }
  return false;
}

template <std::size_t N>
void CheckPrefix(const CountedText<N>& prefix) {
  for (std::size_t i = prefix.Size(); i < N; ++i)
    if (prefix[i] != 0) Fail("a prefix has bytes behind its length");
  const Result<HostPath> host = ResolveDosPath(prefix.Str() + "FILENAME.Q-A");
  if (host ? host->path.empty() : host.error().text.empty()) Fail("a path that is neither mapped nor refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The drive letters the prefixes may name: C and D are mapped into the
  // scratch directory, the others not.
  static fuzz_scratch::Scratch scratch("cfg");
  scratch.Enter();
  const fs::path& dir = scratch.work();
  std::ofstream("ASKWRITE.CFG", std::ios::binary).write(reinterpret_cast<const char*>(data), size);

  HeadlessConsole console;
  WorkingSettings settings;
  const bool created = Load(console, settings);
  const std::string file = ReadBytes("ASKWRITE.CFG");
  if (size < sizeof(ConfigRecord)) {
    if (!created) Fail("a short file was not replaced");
    if (!(Current(settings) == Current(WorkingSettings{}))) Fail("a short file did not give the defaults");
    if (file.size() != sizeof(ConfigRecord)) Fail("the replaced file is not one record");
  } else {
    if (created) Fail("a whole record was replaced");
    if (file != std::string(reinterpret_cast<const char*>(data), size)) Fail("loading changed the file");
  }
  CheckPrefix(settings.qaPath);
  CheckPrefix(settings.svyPath);

  if (const Result<> saved = SaveConfig(settings); !saved)
    Fail("SaveConfig failed: " + ConfigErrorReason(saved.error().number));
  if (ReadBytes("ASKWRITE.CFG").size() != sizeof(ConfigRecord)) Fail("the saved file is not one record");
  WorkingSettings again;
  if (Load(console, again) || !(Current(again) == Current(settings))) Fail("the saved settings did not load back");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) files += entry.is_regular_file();
  if (files != 1) Fail("a temporary file was left");
  scratch.Leave();
  return 0;
}
