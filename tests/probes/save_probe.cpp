// askwrite_save_probe: Save of the full-screen program into its default two
// directories (the definition file to C:\RA\ASKWRITE\, the script to
// C:\RA\), on the headless console, without the program's start-up, so a
// test can end it at each of its system calls. ASKWRITE_DRIVE_C says where
// drive C is.
//
// usage: askwrite_save_probe save    saves the questionnaire of FILE.SVY
//                                    (the first argument after "save")
//        askwrite_save_probe start   what the program's start finds of an
//                                    earlier save there, one line each

#include <cstdio>
#include <cstring>
#include <string>

#include "files/file_commit.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "screens/run.h"
#include "screens/save_screen.h"
#include "terminal/headless_console.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  HeadlessConsole console;
  Run run(console);
  run.settings.svyPath.Assign("C:\\RA\\ASKWRITE\\");
  run.settings.qaPath.Assign("C:\\RA\\");
  if (std::strcmp(argv[1], "start") == 0) {
    for (const std::string& said : RecoverSaveDirectories(run)) std::printf("%s\n", said.c_str());
    return 0;
  }
  if (std::strcmp(argv[1], "save") != 0 || argc < 3) return 2;
  const Result<DefinitionRecord> record = ReadDefinitionRecord(argv[2]);
  if (!record) return 3;
  run.questionnaire = QuestionnaireFromRecord(*record);
  SetEndCleanup(RemoveLiveTemporaries);
  try {
    return SaveQuestionnaire(run) == SaveOutcome::Saved ? 0 : 1;
  } catch (...) {
    return 4;  // the console ran out of keys: a message waited for one
  }
}
