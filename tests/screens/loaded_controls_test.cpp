// Control bytes in a loaded name, path or text are drawn as glyphs and never
// move the cursor: a CR or LF in a loaded output name must not draw over the
// rows below it, and a field that edits such a value stays on its row.
//
// Each case runs twice, on a .SVY file whose texts hold CR, LF and BS and on
// the same file with "#" in their place. The two screens must be the same
// but for those cells, which show the control bytes themselves.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "screens/entry_menu.h"
#include "config/settings.h"
#include "screens/config_screen.h"
#include "screens/extended_options.h"
#include "screens/filename_screen.h"
#include "screens/question_editor.h"
#include "questionnaire/questionnaire.h"
#include "textscreen/drawing.h"
#include "support/headless_run.h"

namespace {

// A counted text into the record at its offset.
void Put(std::string& record, std::size_t offset, const std::string& text) {
  record[offset] = static_cast<char>(text.size());
  record.replace(offset + 1, text.size(), text);
}

// A definition record, 1839 bytes: the output name at offset 0, header 1 at
// 17, question 1's text at 203, label at 1323 and answer length at 1743.
std::string Fixture(char c1, char c2, char c3) {
  std::string record(1839, '\0');
  const std::string controls{c1, c2, c3};
  Put(record, 0, std::string("AB") + c1 + "C" + c2 + "D" + c3 + "E");  // 9 of 13
  record[14] = 11;
  record[15] = 7;
  record[16] = 4;
  Put(record, 17, "Head" + controls + "er");
  Put(record, 203, "What" + controls + "now?");
  Put(record, 1323, "La" + controls + "bel");
  Put(record, 1743, "30");
  return record;
}

struct Case {
  const char* name;
  std::function<void(Run&)> screen;
  const char* keys;
  std::size_t key;  // compare the screens as they stood when this key was read
};

// Loads the file through the filenames screen as a sysop would, then runs
// the case's screen; gives the screen at the case's key.
TextScreen RunOn(const std::string& svy, const Case& c) {
  std::ofstream("CTRL.SVY", std::ios::binary) << svy;
  HeadlessRun load;
  load.settings.svyPath.Assign("");
  load.settings.qaPath.Assign(std::string("C:\\") + svy[3] + "\\" + svy[5] + "X" +
                              svy[7]);  // as if loaded from ASKWRITE.CFG
  RunScreenHeadless(load, "<Down><Enter>ctrl<Enter><Esc>", [&] {
    SetWindow(load.screen, 1, 1, 80, 24);
    FilenameScreen(load);
  });
  EXPECT_TRUE(load.exhausted.empty()) << load.exhausted;
  EXPECT_EQ(load.questionnaire.Slot(1).answerLength.Str(), "30");  // the file was loaded
  // The case's screen on the same run, which holds the loaded file.
  load.screens.clear();
  RunScreenHeadless(load, c.keys, [&] {
    SetWindow(load.screen, 1, 1, 80, 24);
    c.screen(load);
  });
  EXPECT_TRUE(load.exhausted.empty()) << load.exhausted;
  return load.Before(c.key);
}

TEST(LoadedControlBytesTest, AreDrawnAsGlyphsInTheirOwnCells) {
  const std::vector<Case> cases = {
      {"filenames screen", FilenameScreen, "<Esc>", 0},
      {"editing the loaded name on the filenames screen", FilenameScreen, "<Enter><Esc><Esc>", 1},
      {"question-entry menu, row 1", EntryMenu, "<Esc>", 0},
      {"editing the loaded name on row 1", EntryMenu, "<Home><Enter><Esc><Esc>", 2},
      {"question-entry help", [](::Run& run) { EntryHelp(run, run.questionnaire.outputName.View()); }, "<Esc>", 0},
      {"question editor", QuestionEditor, "<Esc>", 0},
      {"editing the loaded question text", QuestionEditor, "<Enter><Esc><Esc>", 1},
      {"editing the loaded output label", QuestionEditor, "<Down><Enter><Esc><Esc>", 2},
      {"extended options", ExtendedOptions, "<Esc>", 0},
      {"editing the loaded header", ExtendedOptions, "<Enter><Esc><Esc>", 1},
      {"configuration screen", [](::Run& run) { ConfigScreen(run, 176); }, "<Esc>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const TextScreen plain = RunOn(Fixture('#', '#', '#'), c);
    const TextScreen controls = RunOn(Fixture('\r', '\n', '\b'), c);
    int glyphs = 0;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col) {
        const Cell& p = plain.At(col, row);
        const Cell& k = controls.At(col, row);
        if (p == k) continue;
        const bool control = k.ch == '\r' || k.ch == '\n' || k.ch == '\b';
        EXPECT_TRUE(p.ch == '#' && control && p.attr == k.attr) << "column " << col << ", row " << row << "\nplain:\n"
                                                                << ScreenDump(plain) << "with controls:\n"
                                                                << ScreenDump(controls);
        ++glyphs;
      }
    EXPECT_GE(glyphs, 3);
    EXPECT_EQ(controls.cursorCol, plain.cursorCol);
    EXPECT_EQ(controls.cursorRow, plain.cursorRow);
  }
}

}  // namespace
