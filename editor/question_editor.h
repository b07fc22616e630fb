#pragma once
#include <cstdint>

// The selected field (1 question text, 2 output label, 3 answer length);
// kept between visits.
extern std::uint8_t currentField;

void QuestionEditor();
