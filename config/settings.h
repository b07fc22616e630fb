#pragma once
// The working settings: read from ASKWRITE.CFG at start-up, changed only by
// the configuration screen, read by everything else. A switch counts as on
// for any value other than 0.

#include <cstdint>

#include "config/counted_text.h"

extern CountedText<40> qaPath;   // directory prefix of .Q-A scripts
extern CountedText<40> svyPath;  // directory prefix of .SVY definition files
extern std::uint8_t useMarkoffs;
extern std::uint8_t askBeforeSaving;
extern std::uint8_t justifyLabels;
extern std::uint8_t monochrome;
// True after LoadConfig had to create ASKWRITE.CFG with the defaults.
extern bool configCreated;

// The working settings as a fresh ASKWRITE.CFG holds them.
void SetDefaultSettings();
