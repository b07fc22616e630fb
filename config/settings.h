#pragma once
// The working settings: read from ASKWRITE.CFG at start-up, changed only by
// the configuration screen, read by everything else. A switch counts as on
// for any value other than 0.

#include <cstdint>

#include "config/counted_text.h"

// The six settings, with the values of a fresh ASKWRITE.CFG.
struct WorkingSettings {
  CountedText<40> qaPath{"C:\\RA\\"};          // directory prefix of .Q-A scripts
  CountedText<40> svyPath{"C:\\RA\\ASKWRITE\\"};  // directory prefix of .SVY definition files
  std::uint8_t useMarkoffs = 1;
  std::uint8_t askBeforeSaving = 0;
  std::uint8_t justifyLabels = 1;
  std::uint8_t monochrome = 0;
  bool operator==(const WorkingSettings&) const = default;
};

// The run's working settings and their names. They live in the run's state
// (questionnaire/run_state.h), which one assignment resets; the code of
// config/ itself takes settings as arguments and never reads these.
extern WorkingSettings& workingSettings;
extern CountedText<40>& qaPath;
extern CountedText<40>& svyPath;
extern std::uint8_t& useMarkoffs;
extern std::uint8_t& askBeforeSaving;
extern std::uint8_t& justifyLabels;
extern std::uint8_t& monochrome;
// True after LoadConfig had to create ASKWRITE.CFG with the defaults.
extern bool& configCreated;

// The working settings as a fresh ASKWRITE.CFG holds them.
inline void SetDefaultSettings() { workingSettings = WorkingSettings{}; }
