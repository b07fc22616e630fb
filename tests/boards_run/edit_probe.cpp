// Opens a script for a board, changes the text of its first question whose
// text line the questionnaire holds, and writes the script Save writes
// then; prints the old text, so that the caller can hold the new script's
// run to the old one's with that text changed.
//
//   askwrite_edit_probe BOARD IN OUT NEWTEXT

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "script/script_import.h"
#include "script/script_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s BOARD IN OUT NEWTEXT\n", argv[0]);
    return 2;
  }
  const Result<BoardSet> boards = ParseBoardList(argv[1]);
  Board board = Board::RemoteAccess;
  for (Board b : kBoards)
    if (boards && *boards == BoardSet{b}) board = b;
  std::ifstream in(argv[2], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ScriptImport import = ImportScript(bytes, ScriptSwitches{}, board);
  if (!import.ok) return std::fprintf(stderr, "%s: %s\n", argv[2], import.refusal.c_str()), 1;
  for (const SourceLine& line : import.extension.source.lines) {
    if (line.role != SourceRole::QuestionText) continue;
    Question& question = QuestionAt(import.questionnaire, import.extension, line.number);
    std::printf("%s\n", question.questionText.Str().c_str());
    question.questionText.Assign(argv[4]);
    if (!ScriptRefusals(import.questionnaire, import.extension, ScriptSwitches{}, board).empty()) return 1;
    std::ofstream(argv[3], std::ios::binary)
        << ScriptBytes(import.questionnaire, import.extension, ScriptSwitches{}, board);
    return 0;
  }
  std::fprintf(stderr, "%s: no question's text to change\n", argv[2]);
  return 1;
}
