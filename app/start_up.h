#pragma once
// The program: start-up, then the main menu until the program ends. The
// console must be installed first (UseConsole). Never returns; the run
// ends through EndProgram.
[[noreturn]] void RunAskwrite();

void StartUp();
void TitleScreen();
