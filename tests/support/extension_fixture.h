#pragma once
// Questionnaires that use the extension: every question kind, steps,
// conditions and conditional consequences, as far as a board reads them.

#include <string>

#include "boards/board_model.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/questionnaire_extension.h"

namespace fixture {

inline SequenceItem AskItem(int n) { return {ItemKind::Question, n, false, {}}; }
inline SequenceItem IfItem(int n, std::string value) { return {ItemKind::If, n, false, std::move(value)}; }
inline SequenceItem ElseItem() { return {ItemKind::Else, 0, false, {}}; }
inline SequenceItem EndIfItem() { return {ItemKind::EndIf, 0, false, {}}; }
inline SequenceItem PauseItem() { return {ItemKind::WaitEnter, 0, false, {}}; }
inline SequenceItem FileItem(std::string name) { return {ItemKind::DisplayFile, 0, false, std::move(name)}; }
inline SequenceItem SecurityItem(int level) { return {ItemKind::SetSecurity, level, false, {}}; }
inline SequenceItem FlagItem(int flag, bool on) { return {ItemKind::SetFlag, flag, on, {}}; }

inline void SetQuestion(Question& q, const char* text, const char* label, const char* length) {
  q.questionText.Assign(text);
  q.outputLabel.Assign(label);
  q.answerLength.Assign(length);
}

inline ChoiceOption Option(char key, const char* text) {
  ChoiceOption option;
  option.key = key;
  option.text.Assign(text);
  return option;
}

struct Extended {
  Questionnaire q;
  QuestionnaireExtension e;
};

// A free-text question capitalised, a choice on 1-3, a yes/no question, a
// file shown, a question asked only for one choice, a pause, and a flag and
// a security change only for a Yes. For a board that reads them, also a
// choice on letters, an Else, a condition inside a condition, and the last
// question the board reads past 20.
inline Extended EverythingFor(Board board) {
  const BoardDescription& d = DescriptionOf(board);
  Extended x;
  x.q.headers[0].Assign("Welcome, caller");
  x.q.markoffColor = 15;  // colours every board shows (ProBoard only bright ones)
  x.q.borderColor = 12;
  x.q.security = 20;
  x.q.flagActions[1][2] = 2;
  SetQuestion(x.q.Slot(1), "Your name?", "Name", "30");
  SetQuestion(x.q.Slot(2), "How did you find us?", "Found", "1");
  SetQuestion(x.q.Slot(3), "Newsletter (Y/N)?", "News", "1");
  SetQuestion(x.q.Slot(4), "Which friend?", "Friend", "20");
  SetQuestion(x.q.Slot(5), "Which list?", "List", "25");
  x.e.Form(1).capitalise = true;
  x.e.Form(2).kind = QuestionKind::Choice;
  x.e.Form(2).options = {Option('1', "A friend"), Option('2', "A BBS list"), Option('3', "Other")};
  x.e.Form(3).kind = QuestionKind::YesNo;
  x.e.asking = {AskItem(1),  AskItem(2),     FileItem("NEWS.ANS"), AskItem(3),  IfItem(2, "1"), AskItem(4),
                EndIfItem(), IfItem(2, "2"), AskItem(5),           EndIfItem(), PauseItem()};
  for (int n = 6; n <= 20; ++n) x.e.asking.push_back(AskItem(n));
  x.e.afterAnswers = {IfItem(3, "Y"), FlagItem(1, true), SecurityItem(50), EndIfItem()};
  if (d.mostChoiceKeys > 9) {
    SetQuestion(x.q.Slot(6), "Your system?", "System", "1");
    x.e.Form(6).kind = QuestionKind::Choice;
    x.e.Form(6).options = {Option('A', "Amiga"), Option('B', "PC"), Option('Z', "Other")};
  }
  if (d.writesElse && d.writesNestedIf) {
    SetQuestion(x.q.Slot(7), "Your modem speed?", "Speed", "6");
    SetQuestion(x.q.Slot(8), "Why not?", "Why not", "40");
    // Question 7 only for a Yes to the newsletter and a friend; 8 for a No.
    x.e.asking.resize(6 + 5);
    x.e.asking.insert(x.e.asking.end(), {AskItem(6), IfItem(3, "Y"), IfItem(2, "1"), AskItem(7), EndIfItem(),
                                         ElseItem(), AskItem(8), EndIfItem()});
    for (int n = 9; n <= 20; ++n) x.e.asking.push_back(AskItem(n));
    x.e.afterAnswers.insert(x.e.afterAnswers.end(), {IfItem(3, "N"), IfItem(2, "3"), FlagItem(32, false), EndIfItem(),
                                                     ElseItem(), SecurityItem(5), EndIfItem()});
  }
  if (d.mostQuestions > kQuestionSlots) {
    x.e.moreQuestions.resize(static_cast<std::size_t>(d.mostQuestions - kQuestionSlots));
    SetQuestion(x.e.moreQuestions.back(), "Anything else?", "Else", "50");
    for (int n = kQuestionSlots + 1; n <= d.mostQuestions; ++n) x.e.asking.push_back(AskItem(n));
  }
  return x;
}

}  // namespace fixture
