/*
 * Keeps an unsaved questionnaire in a recovery file and tells whether there is anything to keep.
 * The last kept state is a definition record plus a copy of the extension; a save or a recovery
 * write that replaced a file renews both, and any difference from them counts as a change.
 */
#include "screens/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "files/file_commit.h"
#include "files/regular_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/sidecar_file.h"

void NoteQuestionnaireKept(Run& run) {
  run.keptRecord = BuildDefinitionRecord(run.questionnaire);
  run.keptExtension = run.extension;
}

bool QuestionnaireChanged(const Run& run) {
  return BuildDefinitionRecord(run.questionnaire).Bytes() != run.keptRecord.Bytes() ||
         !(run.extension == run.keptExtension);
}

std::string KeepUnsavedQuestionnaire(Run& run) {
  if (!QuestionnaireChanged(run)) return {};
  const DefinitionRecord record = BuildDefinitionRecordWith(run.questionnaire, run.extension);
  std::vector<FileToWrite> files = {{kRecoveryFileName, record.Bytes(), kRecoveryFileName, "."}};
  // The extension goes beside it, where a load of ASKWRITE.RCV looks.
  const std::string sidecar = SidecarPathFor(kRecoveryFileName);
  // An empty extension still goes over an existing sidecar, which a later load would otherwise
  // pair with this record.
  if (!run.extension.Empty() || SidecarExists(sidecar))
    files.push_back({sidecar, SidecarBytes(run.extension, record), sidecar, "."});
  CommitOptions options;
  options.fault = run.commitFault;
  const CommitResult commit = CommitFiles(files, options);
  // A commit that replaced the file but could not flush its directory
  // still kept the questionnaire.
  if (!commit.ok() && commit.replaced == 0)
    return "askwrite: the unsaved questionnaire could not be kept: " + commit.message;
  // From here a second call finds no change and writes nothing.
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
  struct stat given {
  }, recovery{};
  if (::stat(hostPath.c_str(), &given) != 0 || ::stat(kRecoveryFileName, &recovery) != 0) return false;
  // Device and inode identify the file, so another path or a link to it matches too.
  return given.st_dev == recovery.st_dev && given.st_ino == recovery.st_ino;
}
