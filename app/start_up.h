#pragma once
// The program: start-up, then the main menu until the program ends. The
// console must be installed first (UseConsole). Never returns; the run
// ends through EndProgram.
[[noreturn]] void RunAskwrite();

// Brings every global of the program to its start-up value: the text screen
// (from the installed console), the questionnaire, the default working
// settings, the palette's colour scheme and the remembered menu positions.
// Start-up begins with it; the tests and benchmarks use it to start clean.
void ResetProgramState();

void StartUp();
void TitleScreen();
