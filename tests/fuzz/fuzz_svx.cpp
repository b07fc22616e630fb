// Any bytes as a NAME.SVX sidecar beside a questionnaire whose first eight
// questions are complete. The reader must return; what it accepts must pass
// ExtensionProblem, be written back to bytes that read as the same
// extension, and give every board that doesn't refuse it a script the
// checker passes without an error for that board (unless it keeps the
// lines of a script the sysop wrote, which are written as they stand).
//
// The first byte after an end line, if any, chooses the three switches
// that shape the script, so one corpus covers every combination.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "questionnaire/sidecar_file.h"
#include "script/script_check.h"
#include "script/script_writer.h"
#include "support/extension_fixture.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_svx: %s\n", what.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fixture::Extended base = fixture::EverythingFor(Board::EleBBS);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::uint8_t switches = size > 0 ? data[size - 1] : 0;
  for (const std::uint8_t limit : {std::uint8_t{20}, std::uint8_t{19}}) {
    Questionnaire q = base.q;
    q.questionLimit = limit;
    const Result<ParsedSidecar> parsed = ParseSidecar(bytes, q);
    if (!parsed) {
      if (parsed.error().text.empty()) Fail("a refusal without a reason");
      continue;
    }
    const QuestionnaireExtension& e = parsed->extension;
    if (const std::string problem = ExtensionProblem(q, e); !problem.empty())
      Fail("accepted with a problem: " + problem);
    const DefinitionRecord record = BuildDefinitionRecordWith(q, e);
    const Result<ParsedSidecar> again = ParseSidecar(SidecarBytes(e, record), q);
    if (!again) Fail("its own bytes refused: " + again.error().text);
    if (!(again->extension == e)) Fail("written and read back, the extension changed");
    if (again->fingerprint != DefinitionFingerprint(record)) Fail("the fingerprint changed");
    const ScriptSwitches s{(switches & 1) != 0, limit == 19, (switches & 4) != 0};
    for (Board board : kBoards) {
      if (!ScriptRefusals(q, e, s, board).empty()) continue;
      // A script opened from the sysop's file is written as the sysop wrote
      // it; what it asks of the board is the sysop's.
      if (e.source.present) continue;
      const std::string script = ScriptBytes(q, e, s, board);
      for (const ScriptFinding& finding : CheckScript(script, {board}))
        if (finding.severity == FindingSeverity::Error)
          Fail(std::string(DescriptionOf(board).key) + ": " + FormatFinding("FUZZ.Q-A", finding) + "\n" + script);
    }
  }
  return 0;
}
