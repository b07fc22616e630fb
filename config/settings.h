#pragma once
// Core layer (config/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The working settings: read from ASKWRITE.CFG at start-up, changed only by
// the configuration screen, read by everything else. Each run holds its own.
// A switch counts as on for any value other than 0.

#include <cstdint>

#include "text/counted_text.h"

// The six settings, with the values of a fresh ASKWRITE.CFG.
struct WorkingSettings {
  CountedText<40> qaPath{"C:\\RA\\"};             // directory prefix of .Q-A scripts
  CountedText<40> svyPath{"C:\\RA\\ASKWRITE\\"};  // directory prefix of .SVY definition files
  std::uint8_t useMarkoffs = 1;
  std::uint8_t askBeforeSaving = 0;
  std::uint8_t justifyLabels = 1;
  std::uint8_t monochrome = 0;
  bool operator==(const WorkingSettings&) const = default;
};
