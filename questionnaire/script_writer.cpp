#include "questionnaire/script_writer.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/exit_screen.h"
#include "app/notices.h"
#include "config/file_location.h"
#include "config/settings.h"
#include "config/stale_temps.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "screen/drawing.h"
#include "screen/text_screen.h"

namespace {

// Temporary files not yet renamed over their targets. The program may end
// from inside Save (Ctrl-Break while the script is echoed) without unwinding
// the stack; the exit handler removes what is still listed here. Fixed
// buffers, so nothing here is destroyed before the handler runs.
constexpr int kPendingSlots = 2;
char pendingTemps[kPendingSlots][4096];

void RemovePendingTemps() {
  for (char* temp : pendingTemps) {
    if (temp[0] != 0) ::unlink(temp);
    temp[0] = 0;
  }
}

int ListPending(const std::string& temp) {
  static const bool registered = std::atexit(RemovePendingTemps) == 0;
  (void)registered;
  for (int i = 0; i < kPendingSlots; ++i) {
    if (pendingTemps[i][0] == 0 && temp.size() < sizeof pendingTemps[i]) {
      std::memcpy(pendingTemps[i], temp.c_str(), temp.size() + 1);
      return i;
    }
  }
  return -1;
}

// A file being written under a temporary name next to its target. Until
// Commit renames it over the target, the destructor closes and removes it,
// also when the run is ended from inside Save by an unwinding end.
struct TempFile {
  std::string target;  // host path
  std::string temp;    // host path of the temporary file, empty until created
  std::FILE* stream = nullptr;
  bool committed = false;
  int pendingSlot = -1;

  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (stream != nullptr) std::fclose(stream);
    if (!temp.empty() && !committed) ::unlink(temp.c_str());
    if (pendingSlot >= 0) pendingTemps[pendingSlot][0] = 0;
  }

  // Returns 0, or the system's error number.
  int Create(const std::string& hostTarget) {
    target = hostTarget;
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
      // Renaming over a directory or a device would fail late, after the
      // other file was already replaced; refuse it before anything is written.
      if (S_ISDIR(old.st_mode)) return EISDIR;
      if (!S_ISREG(old.st_mode)) return EINVAL;
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    std::string name = TempTemplateFor(target);
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    temp = name;
    pendingSlot = ListPending(temp);
    if (::fchmod(fd, mode) != 0 || (stream = ::fdopen(fd, "wb")) == nullptr) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    return 0;
  }

  // Flushes the data to the disk and closes the file. Returns 0 or errno.
  int Finish() {
    int error = 0;
    if (std::fflush(stream) != 0 || ::fsync(::fileno(stream)) != 0) error = errno;
    if (std::fclose(stream) != 0 && error == 0) error = errno;
    stream = nullptr;
    return error;
  }

  int Commit() {
    if (::rename(temp.c_str(), target.c_str()) != 0) return errno;
    committed = true;
    if (pendingSlot >= 0) pendingTemps[pendingSlot][0] = 0;
    pendingSlot = -1;
    return 0;
  }
};

// The script file while Save runs, and the first write error it met; after
// an error nothing more goes to the file but the echo goes on.
std::FILE* scriptFile = nullptr;
int scriptError = 0;

void ScriptBytes(std::string_view bytes) {
  if (scriptFile == nullptr || scriptError != 0) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), scriptFile) != bytes.size())
    scriptError = errno != 0 ? errno : EIO;
}

// A text from the questionnaire as it goes into the script. The boards read
// the script as DOS text, so a control byte from a loaded file would end the
// line (CR, LF), end the file (Ctrl-Z), or put a command line of the file's
// choosing into the script; each becomes a blank. The sysop can't type them.
std::string ScriptText(std::string_view text) {
  std::string safe(text);
  for (char& c : safe)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return safe;
}

// n = (80 - length) div 2 blanks in front when centring is on, cut to 61.
CountedText<61> HeaderOutput(const CountedText<61>& header) {
  if (questionnaire.centerHeaders.View() != "Y" || header.Empty()) return header;
  const std::string centred = std::string((80 - header.Size()) / 2, ' ') + header.Str();
  return CountedText<61>(centred);
}

// Right-aligned to 20 characters when justifying; an empty label stays empty.
std::string LabelOutput(int slot) {
  const CountedText<20>& label = questionnaire.Slot(slot).outputLabel;
  if (justifyLabels == 0 || label.Empty()) return ScriptText(label.View());
  return std::string(20 - label.Size(), ' ') + ScriptText(label.View());
}

void WriteColorLine(int colour) {
  WriteScriptText("ChangeColor ");
  WriteScriptNumber(static_cast<std::int16_t>(colour));
  WriteScriptLine(" 0");
}

void WriteSlotLine(std::string_view before, int slot) {
  WriteScriptText(before);
  WriteScriptNumber(static_cast<std::int16_t>(slot));
  WriteScriptLine("");
}

void WriteScript() {
  const Questionnaire& qn = questionnaire;
  const bool ask = askBeforeSaving != 0;
  WriteScriptLine("PostInfo");
  WriteScriptLine("ClearScreen");
  WriteColorLine(qn.questionColor);
  for (const CountedText<61>& header : qn.headers) {
    const CountedText<61> output = HeaderOutput(header);
    if (!output.Empty()) WriteScriptLine("Display \"" + ScriptText(output.View()) + "|\"");
  }
  WriteScriptLine("Display \"|\"");
  for (int q = 1; q <= qn.questionLimit; ++q)
    if (IsComplete(q)) WriteQuestionBlock(q);
  if (ask) {
    WriteScriptLine("ClearScreen");
    for (int q = 1; q <= qn.questionLimit; ++q) {
      if (!IsComplete(q)) continue;
      WriteScriptLine("Display \"" + LabelOutput(q) + " \"");
      WriteSlotLine("ListAnswer ", q);
    }
    WriteColorLine(qn.questionColor);
    WriteScriptLine("Display \"|Save these answers (Y/N)? \"");
    WriteScriptLine("GetChoice YN 20");
    WriteScriptLine("If 20 = \"Y\"");
    for (int q = 1; q <= qn.questionLimit; ++q)
      if (IsComplete(q)) WriteSlotLine("OutputAnswer \"" + LabelOutput(q) + " \" ", q);
  }
  if (qn.security > 0) {
    WriteScriptText("SetSecurity ");
    WriteScriptNumber(qn.security);
    WriteScriptLine("");
  }
  for (int letter = 1; letter <= 4; ++letter) {
    for (int number = 1; number <= 8; ++number) {
      // Values other than 1 and 2 can come only from a loaded file; they
      // leave the flag alone.
      const std::uint8_t action = qn.flagActions[letter - 1][number - 1];
      if (action != 1 && action != 2) continue;
      WriteScriptText("SetFlag ");
      WriteScriptText(std::string(1, static_cast<char>('A' + letter - 1)));
      WriteScriptNumber(static_cast<std::int16_t>(number));
      WriteScriptLine(action == 1 ? " ON" : " OFF");
    }
  }
  if (ask) WriteScriptLine("EndIf");
  WriteScriptLine("Quit");
  WriteScriptLine(";");
  WriteScriptLine("; Created using Askwrite v2.0" + std::string(kScriptNotice));
  WriteScriptLine(";");
}

// Writes the whole buffer; returns 0 or errno (a short write on a full disk
// is followed by a failing one).
int WriteAll(std::FILE* file, const void* data, std::size_t size) {
  errno = 0;
  if (std::fwrite(data, 1, size, file) != size) return errno != 0 ? errno : EIO;
  return 0;
}

// Printable stand-ins for the bytes of a refused name that would move the
// cursor or vanish on screen.
std::string Shown(std::string_view name) {
  std::string shown;
  for (char c : name) shown += (static_cast<unsigned char>(c) < 32 || c == 127) ? '?' : c;
  return shown;
}

void WaitForKey() {
  ReadKeyByte();
  if (KeyWaiting()) ReadKeyByte();
}

void ShowNameRefusal(std::string_view name) {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(12);
  WriteAtCursor("Cannot save - the output name \"" + Shown(name) + "\" is not a plain file name.");
  WriteLineEnd();
  SetForeground(7);
  WriteAtCursor("Choose another name with Filename on the main menu, or rename it here.");
  WriteLineEnd();
  WriteAtCursor("Press any key to return to question-entry mode.");
  WaitForKey();
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name == "." || name == "..") return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

void WriteScriptText(std::string_view text) {
  ScriptBytes(text);
  WriteAtCursor(text);
}

void WriteScriptLine(std::string_view text) {
  WriteScriptText(text);
  ScriptBytes("\r\n");
  WriteLineEnd();
}

void WriteScriptNumber(std::int16_t number) { WriteScriptText(std::to_string(number)); }

void WriteQuestionBlock(int slot) {
  const Questionnaire& qn = questionnaire;
  const Question& question = qn.Slot(slot);
  if (useMarkoffs != 0) {
    const int dashes = AnswerLengthValue(slot);
    WriteColorLine(qn.borderColor);
    WriteScriptLine("Display \"" + std::string(question.questionText.Size(), ' ') + "[\"");
    WriteColorLine(qn.markoffColor);
    WriteScriptLine("Display \"" + std::string(dashes > 0 ? dashes : 0, '-') + "\"");
    WriteColorLine(qn.borderColor);
    WriteScriptLine("Display \"]|\"");
  }
  WriteColorLine(qn.questionColor);
  WriteScriptLine("Display \"" + ScriptText(question.questionText.View()) + " \"");
  WriteSlotLine("Ask " + ScriptText(question.answerLength.View()) + " ", slot);
  if (askBeforeSaving == 0) WriteSlotLine("OutputAnswer \"" + LabelOutput(slot) + " \" ", slot);
  WriteScriptLine("Display \"|\"");
}

void ShowWriteError(std::string_view path, std::string_view reason) {
  SetWindow(1, 1, 80, 25);
  SetBackground(0);
  ClearWindow();
  SetForeground(12);
  WriteAtCursor("Error writing to file - " + std::string(path) + ": " + std::string(reason));
  WriteLineEnd();
  SetForeground(7);
  WriteAtCursor("Nothing was saved. Press any key to return to question-entry mode.");
  WaitForKey();
}

void SaveQuestionnaire() {
  const std::string_view name = questionnaire.outputName.View();
  if (!IsPlainFileName(name)) {
    ShowNameRefusal(name);
    return;
  }
  const std::string scriptPath = qaPath.Str() + std::string(name) + ".Q-A";
  const std::string definitionPath = svyPath.Str() + std::string(name) + ".SVY";
  const HostPath scriptHost = ResolveDosPath(scriptPath);
  if (!scriptHost.ok()) return ShowWriteError(scriptPath, scriptHost.error);
  const HostPath definitionHost = ResolveDosPath(definitionPath);
  if (!definitionHost.ok()) return ShowWriteError(definitionPath, definitionHost.error);

  TempFile script;
  TempFile definition;
  if (const int error = script.Create(scriptHost.path))
    return ShowWriteError(scriptPath, std::strerror(error));
  if (const int error = definition.Create(definitionHost.path))
    return ShowWriteError(definitionPath, std::strerror(error));

  SetWindow(3, 6, 78, 18);
  FillWindow(176, 7);
  SetWindow(3, 9, 78, 14);
  FrameWindow(" Saving questionnaire... ", BoxDoubleHoriz, static_cast<std::uint8_t>(palette.valueFore + 128), 15);
  SetBackground(0);
  ClearWindow();

  const DefinitionRecord record = BuildDefinitionRecord();
  if (const int error = WriteAll(definition.stream, &record, sizeof record))
    return ShowWriteError(definitionPath, std::strerror(error));

  SetWindow(4, 11, 77, 13);
  SetForeground(5);
  SetBackground(0);
  scriptFile = script.stream;
  scriptError = 0;
  WriteScript();
  scriptFile = nullptr;
  if (scriptError != 0) return ShowWriteError(scriptPath, std::strerror(scriptError));

  // The definition file first, as it holds the questionnaire itself.
  if (const int error = definition.Finish()) return ShowWriteError(definitionPath, std::strerror(error));
  if (const int error = script.Finish()) return ShowWriteError(scriptPath, std::strerror(error));
  if (const int error = definition.Commit()) return ShowWriteError(definitionPath, std::strerror(error));
  if (const int error = script.Commit()) return ShowWriteError(scriptPath, std::strerror(error));
  RemoveStaleTemps(definitionHost.path);
  RemoveStaleTemps(scriptHost.path);
  ExitScreen();
}
