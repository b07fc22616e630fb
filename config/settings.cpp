/*
 * Holds the working settings as globals; SetDefaultSettings repeats their initial values, so both
 * lists must change together, and leaves configCreated alone.
 */
#include "config/settings.h"

CountedText<40> qaPath{"C:\\RA\\"};
CountedText<40> svyPath{"C:\\RA\\ASKWRITE\\"};
std::uint8_t useMarkoffs = 1;
std::uint8_t askBeforeSaving = 0;
std::uint8_t justifyLabels = 1;
std::uint8_t monochrome = 0;
bool configCreated = false;

void SetDefaultSettings() {
  qaPath = CountedText<40>{"C:\\RA\\"};
  svyPath = CountedText<40>{"C:\\RA\\ASKWRITE\\"};
  useMarkoffs = 1;
  askBeforeSaving = 0;
  justifyLabels = 1;
  monochrome = 0;
}
