#pragma once
// The program: start-up, then the main menu until the program ends. The
// console must be installed first (UseConsole). Never returns; the run
// ends through EndProgram.

#include <string>

[[noreturn]] void RunAskwrite();
// The same, with the definition file at the host path loaded after
// start-up, as Filename's load would: when it can't be, the message and the
// reason stand over the main screen until a key is pressed, and the
// questionnaire keeps its defaults.
[[noreturn]] void RunAskwriteLoading(const std::string& hostPath);

// The load of RunAskwriteLoading; a name ending in ".Q-A" opens the
// questionnaire the script holds (OpenScriptAtStart).
void LoadAtStart(const std::string& hostPath);

// Brings every global of the program to its start-up value: the run's
// state in one assignment (questionnaire/run_state.h: the questionnaire,
// the working settings, the remembered menu positions, the preview's
// answers), the text screen (from the installed console) and the palette's
// colour scheme; and installs the end clean-up that removes a Save's
// temporary files. Start-up begins with it; the tests and benchmarks use it
// to start clean.
void ResetProgramState();

void StartUp();
void TitleScreen();
