/*
 * Gives the benchmark tools a known starting state and a way to play the whole program without a
 * terminal. The configuration and questionnaire are fixed, so runs can be compared.
 * RunKeysHeadless feeds keys to a headless console, passes each frame to the caller and turns the
 * exception that ends the run into a result.
 */
#include "bench_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/start_up.h"
#include "files/file_commit.h"
#include "questionnaire/questionnaire.h"

namespace {

// A length byte, the text, then zeros up to the capacity: "C:\RA\" in 40 gives a 6, 6 characters
// and 34 zeros, 41 bytes in all. The text must not be longer than the capacity, or the subtraction
// wraps round.
void AppendCounted(std::string& out, std::string_view text, std::size_t capacity) {
  out += static_cast<char>(text.size());
  out += text;
  out.append(capacity - text.size(), '\0');
}

}  // namespace

std::string ValidConfigBytes() {
  std::string bytes;
  AppendCounted(bytes, "C:\\RA\\", 40);
  AppendCounted(bytes, "C:\\RA\\ASKWRITE\\", 40);
  // The explicit length keeps the zero bytes; without it the string would end after the first
  // byte.
  bytes += std::string("\x01\x00\x01\x00", 4);
  return bytes;
}

std::string WriteValidConfig(const std::filesystem::path& directory) {
  const std::string path = (directory / "ASKWRITE.CFG").string();
  const std::string bytes = ValidConfigBytes();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return path + ": " + std::strerror(errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Kept before fclose, which runs even after a short write and may change errno.
  const int writeErrno = errno;
  if (std::fclose(file) != 0 || !written) return path + ": " + std::strerror(written ? errno : writeErrno);
  return {};
}

void FillQuestionnaire(Questionnaire& q) {
  q.outputName.Assign("NEWUSER");
  q.headers[0].Assign("Welcome to the new user survey of this board");
  q.headers[1].Assign("Please answer every question");
  q.headers[2].Assign("Thank you");
  q.centerHeaders.Assign("Y");
  q.security = 250;
  q.flagActions[0][0] = 1;
  q.flagActions[1][2] = 2;
  q.flagActions[3][7] = 1;
  for (int slot = 1; slot <= kQuestionSlots; ++slot) {
    const std::string n = std::to_string(slot);
    q.Slot(slot).questionText.Assign("What would you answer to question number " + n + "?");
    q.Slot(slot).outputLabel.Assign("Answer " + n);
    q.Slot(slot).answerLength.Assign(std::to_string(20 + slot));
  }
  q.questionLimit = 20;
}

bool RunKeysHeadless(std::string_view keys, const std::function<void(const TextScreen&)>& onFrame, std::string& why,
                     int* presents, std::vector<int>* presentsAtKey) {
  HeadlessConsole console(keys);
  console.onKeyRead = [&](const TextScreen& s) {
    if (presentsAtKey) presentsAtKey->push_back(console.presents);
    onFrame(s);
  };
  SetEndCleanup(RemoveLiveTemporaries);
  Run run(console);
  try {
    RunAskwrite(run);
  } catch (const ProgramEnded& end) {
    // One entry more than keys read, so the last key's frames can be counted too.
    if (presentsAtKey) presentsAtKey->push_back(console.presents);
    onFrame(console.finalScreen);
    if (presents) *presents = console.presents;
    if (end.kind != EndKind::Normal || end.exitCode != 0) {
      why = "the program ended with code " + std::to_string(end.exitCode) + ": " + end.message;
      return false;
    }
    // Keys left over mean the program ended too early; too few keys show up as ScriptExhausted
    // below.
    if (console.KeysLeft() != 0) {
      why = "the program ended with " + std::to_string(console.KeysLeft()) + " keys left";
      return false;
    }
    return true;
  } catch (const ScriptExhausted& e) {
    why = e.what();
    return false;
  }
  why = "the program returned without ending";
  return false;
}
