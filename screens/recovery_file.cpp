#include "screens/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_commit.h"
#include "questionnaire/definition_file.h"

void NoteQuestionnaireKept(Run& run) { run.keptRecord = BuildDefinitionRecord(run.questionnaire); }

bool QuestionnaireChanged(const Run& run) {
  return BuildDefinitionRecord(run.questionnaire).Bytes() != run.keptRecord.Bytes();
}

std::string KeepUnsavedQuestionnaire(Run& run) {
  const std::string bytes = BuildDefinitionRecord(run.questionnaire).Bytes();
  if (bytes == run.keptRecord.Bytes()) return {};
  CommitOptions options;
  options.fault = run.commitFault;
  const CommitResult commit = CommitFiles({{kRecoveryFileName, bytes, kRecoveryFileName, "."}}, options);
  // A commit that replaced the file but could not flush its directory
  // still kept the questionnaire.
  if (!commit.ok() && commit.replaced == 0)
    return "askwrite: the unsaved questionnaire could not be kept: " + commit.message;
  NoteQuestionnaireKept(run);
  return std::string("askwrite: unsaved questionnaire kept in ") + kRecoveryFileName + " (askwrite " +
         kRecoveryFileName + " opens it)";
}

void NoteQuestionnaireSaved(Run& run) {
  NoteQuestionnaireKept(run);
  if (run.fromRecoveryFile) ::unlink(kRecoveryFileName);
  run.fromRecoveryFile = false;
}

bool IsRecoveryFile(const std::string& hostPath) {
  struct stat given{}, recovery{};
  if (::stat(hostPath.c_str(), &given) != 0 || ::stat(kRecoveryFileName, &recovery) != 0) return false;
  return given.st_dev == recovery.st_dev && given.st_ino == recovery.st_ino;
}
