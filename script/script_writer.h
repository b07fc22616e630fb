#pragma once
// Core layer (script/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The .Q-A script for the boards, as a pure function of the questionnaire
// and the three switches that shape it. Nothing here touches a screen or a
// file: Save (the screen action, screens/save_screen.h) echoes the lines and
// writes them through the one commit.

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "boards/board_model.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"

// Follows "; Created using Askwrite v2.0" in the script's comment line.
inline constexpr std::string_view kScriptNotice = ", Copyright (c) 2026 the Askwrite developers";

struct ScriptSwitches {
  bool useMarkoffs = true;
  bool askBeforeSaving = false;
  bool justifyLabels = true;
  bool operator==(const ScriptSwitches&) const = default;
};

// ScriptSwitches from working settings (config/settings.h).
ScriptSwitches ScriptSwitchesOf(const WorkingSettings& settings);

// The script's lines in order, each without its CR LF. Slots 1 to
// q.questionLimit are visited; only complete ones are written. Texts and
// answer lengths go in as the board must read them (questionnaire/
// board_text.h): what a loaded file may hold and the fields refuse (control
// bytes, DEL, an inner double quote, a length that isn't one or two digits)
// is mended, so a file can't end a line, add commands of its own, or give
// the caller a field other than the preview's. Everything the fields accept
// is written as it stands.
//
// The script is for one board, so that it shows what the sysop chose
// where the board would otherwise read it otherwise (board_text.h): the
// colours in the board's numbering, Ask lengths cut to what it reads
// safely, texts in its reading, and the colour in effect written again
// where the board falls back to a colour of its own (after ClearScreen,
// after Ask). For RemoteAccess the script is the questionnaire as typed.
std::vector<std::string> ScriptLines(const Questionnaire& q, const ScriptSwitches& switches,
                                     Board board = Board::RemoteAccess);

// The same for a questionnaire with its extension: the asking sequence in
// order (each question in its kind's form: a choice's options as Display
// lines, then its text and GetChoice; a yes/no question's GetChoice YN;
// Capitalise ON and OFF around a capitalised Ask; the steps and If blocks
// where they stand), then the review, the record's security and flags and
// the sequence after the answers. For an empty extension these are the
// lines above. Written only when ScriptRefusals is empty. For a
// questionnaire opened from a script (ext.source), the script's own lines
// (script/script_source.h); ScriptBytes then ends each with its own end.
std::vector<std::string> ScriptLines(const Questionnaire& q, const QuestionnaireExtension& ext,
                                     const ScriptSwitches& switches, Board board);
std::string ScriptBytes(const Questionnaire& q, const QuestionnaireExtension& ext, const ScriptSwitches& switches,
                        Board board);

// Why the board can't run the questionnaire as meant, one text each
// ("question 31: ProBoard reads answers 1 to 30 only", "ProBoard reads no
// Else"); empty when it can, and always for an empty extension.
std::vector<std::string> ScriptRefusals(const Questionnaire& q, const QuestionnaireExtension& ext,
                                        const ScriptSwitches& switches, Board board);

// The whole .Q-A as bytes, as Save writes it: every line ended by CR LF,
// nothing after the last line end (no end-of-file byte).
std::string ScriptBytes(const Questionnaire& q, const ScriptSwitches& switches, Board board = Board::RemoteAccess);
// The same bytes from lines that ScriptLines gave, for a caller that has
// them already (Save echoes them too).
std::string ScriptBytes(const std::vector<std::string>& lines);

// The complete slots whose answer length the board cuts (ProBoard: over
// 79), in slot order; empty for every questionnaire on RemoteAccess.
std::vector<int> CutAnswerLengths(const Questionnaire& q, Board board);
// The same over the questions the script asks, past 20 too: those it
// writes an Ask for (a choice reads one key) with a length the board cuts.
std::vector<int> CutAnswerLengths(const Questionnaire& q, const QuestionnaireExtension& ext, Board board);

// When the caller is asked before saving, answer 20 holds the Y or N, so
// slot 20 is never written: for a complete question there, the note that
// says so ("question 20 is left out of the script: ..."); else "".
std::string SlotTwentyNote(const Questionnaire& q, const ScriptSwitches& switches);

// Header 1 to 3 as the script writes it: centred when centring is on, before
// the board's reading of the text.
std::string HeaderAsWritten(const Questionnaire& q, int header);

// The output label text exactly as the script writes it in OutputAnswer
// (justified or not, trailing blank included), for a complete slot.
std::string ScriptLabel(const Question& question, const ScriptSwitches& switches, Board board = Board::RemoteAccess);
