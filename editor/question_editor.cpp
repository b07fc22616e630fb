#include "editor/question_editor.h"

std::uint8_t currentField = 1;

// Placeholder: the question editor plugs in here.
void QuestionEditor() {}
