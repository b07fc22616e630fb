#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// One run of the program: everything a run keeps from one screen to the
// next, in one object that the screens take as an argument. A new run is a
// new object, so every member starts at its start-up value and nothing
// needs resetting.

#include <array>
#include <cstdint>
#include <string>

#include "text/counted_text.h"
#include "files/file_commit.h"
#include "config/settings.h"
#include "boards/board_model.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

struct Run {
  // The text screen starts from the console's state; the console must
  // outlive the run.
  explicit Run(Console& console) : screen(console) {}

  DosScreen screen;
  // The colour scheme until the configuration is read; from then on the
  // monochrome switch chooses.
  Palette palette;
  WorkingSettings settings;
  Questionnaire questionnaire;
  // What the .SVY record can't hold (question kinds, conditions, steps),
  // loaded from and saved to NAME.SVX beside it; empty for a questionnaire
  // that uses none of it.
  QuestionnaireExtension extension;
  // The board the sysop runs: Save writes the script it reads, the preview
  // shows what it shows, a loaded script is read as written for it. Set
  // once from the command line; ASKWRITE.CFG doesn't hold it.
  Board board = Board::RemoteAccess;
  // The questionnaire as it was last loaded or saved (at first, the one a
  // new run starts with). A run that ends without Save keeps a questionnaire
  // that differs from it in ASKWRITE.RCV (screens/recovery_file.h).
  DefinitionRecord keptRecord = BuildDefinitionRecord(questionnaire);
  QuestionnaireExtension keptExtension;
  // The sidecar the last load found but couldn't use (host path), or "".
  // Save leaves it as it is while the questionnaire has no extension, so
  // that what it held is not lost.
  std::string refusedSidecar;
  // The questionnaire was loaded from ASKWRITE.RCV; a Save removes the file.
  bool fromRecoveryFile = false;

  // The screens' own state, kept between visits; 1 at start-up.
  std::uint8_t mainMenuPos = 1;      // the main menu's highlighted item, 1 to 6
  std::uint8_t entryMenuPos = 1;     // question-entry mode's item, 1 to 7
  std::uint8_t currentQuestion = 1;  // the slot the question editor shows
  std::uint8_t currentField = 1;     // the question editor's field, 1 to 3
  std::uint8_t optionsItem = 1;      // the extended options' item, 1 to 9
  std::uint8_t filenameItem = 1;     // the filenames screen's item, 1 or 2
  std::uint8_t colorItem = 1;        // the colour setup's item, 1 to 3
  // The answers typed in the preview, question q at [q - 1]. Each preview
  // empties those of slots 1 to questionLimit, and of the questions past
  // 20, when it starts.
  std::array<CountedText<255>, kMostQuestions> previewAnswers{};
  // The test seam of Save's commit; never set by the program.
  CommitFault commitFault = nullptr;
};
