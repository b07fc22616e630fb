#pragma once
// Set-up shared by the benchmark tools: a scratch directory with a valid
// ASKWRITE.CFG, a full questionnaire for Save, and whole-program runs on the
// headless backend.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "terminal/headless_console.h"
#include "textscreen/text_screen.h"
#include "support/scratch_dir.h"

// The benchmark's scratch directory: the tests' one, under its own name.
struct BenchScratchDir : ScratchDir {
  BenchScratchDir() : ScratchDir("askwrite-bench") {}
};

// The 86-byte configuration record: the .Q-A prefix "C:\RA\", the .SVY
// prefix "C:\RA\ASKWRITE\", then markoffs on, ask before saving off, justify
// labels on, monochrome off.
std::string ValidConfigBytes();
// Writes ValidConfigBytes() as ASKWRITE.CFG into the directory. Returns an
// error message naming the file and the reason, or an empty string.
std::string WriteValidConfig(const std::filesystem::path& directory);

// All 20 slots complete, headers, centring, security and flags set.
void FillQuestionnaire(Questionnaire& q);

// Runs the whole program from start-up on the headless backend with the
// keys. onFrame gets the screen at every key read and, at the end, the
// screen the program ended on. Returns false (with why) when the program
// did not end through the exit screen exactly when the keys ran out.
// presents, when given, gets the number of frames the program presented;
// presentsAtKey the number presented so far at each key read and, last, at
// the end (so key i presented presentsAtKey[i + 1] - presentsAtKey[i]).
bool RunKeysHeadless(std::string_view keys, const std::function<void(const TextScreen&)>& onFrame, std::string& why,
                     int* presents = nullptr, std::vector<int>* presentsAtKey = nullptr);
