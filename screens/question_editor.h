#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The question editor of question-entry mode: one slot at a time with its
// question text, output label and answer length. It changes the questionnaire
// in place and at once; there is no undo.

#include <cstdint>

#include "screens/run.h"

// Runs the screen until Esc. The caller's window spans columns 1-80 from
// row 1 (the key-help lines on rows 18 and 19 are centred in it); on return
// the window is columns 1-80, rows 1-24.
void QuestionEditor(Run& run);

// Edits field 1 to 3 of slot 1 to 20 inside the editor's window. Esc, or
// Enter on an emptied field, keeps the old value, so editing never empties a
// field.
void EditQuestionField(Run& run, std::uint8_t field, std::uint8_t slot);

// Slot operations on slots 1 to questionLimit; a slot beyond the limit is
// never touched. None asks for confirmation.
// Moves slots k .. limit-1 one down and empties slot k; the former last
// usable slot is lost.
void InsertQuestion(Run& run, std::uint8_t slot);
// Moves slots k+1 .. limit one up and empties the last usable slot.
void DeleteQuestion(Run& run, std::uint8_t slot);
// Empties the three fields of the slot (or of a question past 20) and its
// settings; a condition on its answer goes too (ClearQuestionSettings).
void ClearQuestion(Run& run, std::uint8_t slot);
