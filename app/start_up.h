#pragma once
// The program: start-up, then the main menu until the program ends. The
// console must be installed first (UseConsole). Never returns; the run
// ends through EndProgram.
[[noreturn]] void RunAskwrite();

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
