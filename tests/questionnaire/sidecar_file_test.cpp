// The sidecar NAME.SVX: written and read back whole; a hostile file gives a
// reason and no extension, and the record beside it is untouched.

#include <gtest/gtest.h>

#include <string>

#include "questionnaire/definition_file.h"
#include "questionnaire/sidecar_file.h"
#include "support/extension_fixture.h"

namespace {

using namespace fixture;

TEST(SidecarFile, WrittenAndReadBackWhole) {
  for (Board board : kBoards) {
    Extended x = EverythingFor(board);
    // The percent sign, the quotes and the byte above ASCII would each be at risk in a quoted text
    // line, so all three go through the round trip.
    x.e.Form(2).options[1].text.Assign("100% \"odd\" \x81 text");  // escaped bytes come back
    // The record comes first, because the sidecar is built from it as well and carries its
    // fingerprint, which is compared below.
    const DefinitionRecord record = BuildDefinitionRecordWith(x.q, x.e);
    const std::string bytes = SidecarBytes(x.e, record);
    EXPECT_TRUE(bytes.starts_with("askwrite sidecar 1\ndefinition ")) << bytes;
    const Result<ParsedSidecar> back = ParseSidecar(bytes, x.q);
    ASSERT_TRUE(back) << back.error().text << "\n" << bytes;
    EXPECT_TRUE(back->extension == x.e) << bytes;
    EXPECT_EQ(back->fingerprint, DefinitionFingerprint(record));
    EXPECT_TRUE(RecordMarksSidecar(record));
  }
}

// A questionnaire that uses no extension must give the same record, byte for byte, as the plain
// builder, and that record must not claim a sidecar.
TEST(SidecarFile, AnEmptyExtensionLeavesTheRecordAsItWas) {
  const Extended x = EverythingFor(Board::RemoteAccess);
  EXPECT_EQ(BuildDefinitionRecordWith(x.q, QuestionnaireExtension{}).Bytes(), BuildDefinitionRecord(x.q).Bytes());
  EXPECT_FALSE(RecordMarksSidecar(BuildDefinitionRecord(x.q)));
}

struct HostileCase {
  const char* what;
  std::string bytes;
  const char* reason;  // a part of the reason
};

// Each case is a file with one fault, either a good sidecar damaged in one place or a valid head
// with a faulty body, and must be refused for that fault and no other.
TEST(SidecarFile, HostileFilesAreRefusedWithTheirReason) {
  const Extended x = EverythingFor(Board::EleBBS);
  const std::string good = SidecarBytes(x.e, BuildDefinitionRecordWith(x.q, x.e));
  // Cutting before the line for question 21 leaves a file that adds no questions, so the bodies
  // below deal with questions 1 to 20 only.
  const std::string head = good.substr(0, good.find("question 21"));  // the version and definition lines
  // Adds the closing line, so that a case fails through its body and not for being cut off.
  const auto with = [&head](const std::string& body) { return head + body + "end\n"; };
  // The first two cuts differ by where they fall: taking 4 bytes removes the whole "end" line,
  // while taking 2 leaves "en" with no line end, and each has its own reason.
  const HostileCase cases[] = {
      {"truncated", good.substr(0, good.size() - 4), "cut off: no end line"},
      {"truncated mid-line", good.substr(0, good.size() - 2), "cut off: no line end"},
      {"huge", good + std::string(kLargestSidecar, '\n'), "over 64 KB"},
      {"newer version", "askwrite sidecar 3\n" + good.substr(good.find('\n') + 1),
       "is of version 3; this program reads version 2"},
      {"not a sidecar", "hello\n", "not an askwrite sidecar"},
      {"empty", "", "is empty"},
      {"repeated option key", with("form 2 choice\noption 2 1 \"a\"\noption 2 1 \"b\"\n"), "option key 1 is repeated"},
      {"lower-case option key", with("form 2 choice\noption 2 a \"a\"\n"), "not upper case"},
      {"37 options",
       [&with] {
         // The digits and capital letters make 36 different keys, so a 37th option can only repeat
         // one; that is why the expected reason is the repeated key and not a count.
         std::string body = "form 2 choice\n";
         for (char k : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
           body += "option 2 " + std::string(1, k) + " \"x\"\n";
         return with(body + "option 2 1 \"x\"\n");
       }(),
       "option key 1 is repeated"},
      {"condition on a later question",
       with("asking\nask 1\nif 3 \"x\"\nask 2\nendif\n" +
            [] {
              // Questions 3 to 20 complete the list, so that the misplaced condition is the only
              // fault left to find.
              std::string rest;
              for (int n = 3; n <= 20; ++n) rest += "ask " + std::to_string(n) + "\n";
              return rest;
            }()),
       "which is asked only later"},
      {"condition on itself",
       with("asking\nask 1\nask 2\nif 3 \"x\"\nask 3\nendif\n" +
            [] {
              // Starts at 4 because question 3 is already asked inside the If that tests its own
              // answer.
              std::string rest;
              for (int n = 4; n <= 20; ++n) rest += "ask " + std::to_string(n) + "\n";
              return rest;
            }()),
       "which is asked only later"},
      {"condition on a missing question", with("after\nif 9 \"x\"\nflag A1 on\nendif\n"), "which no question asks"},
      {"condition on no question at all", with("after\nif 50 \"x\"\nflag A1 on\nendif\n"), "which no question asks"},
      {"a value a choice can't give", with("form 2 choice\noption 2 1 \"a\"\nafter\nif 2 \"7\"\nflag A1 on\nendif\n"),
       "none of its option keys"},
      {"unclosed If", with("after\nif 1 \"x\"\nflag A1 on\n"), "an If without EndIf"},
      {"Ifs deeper than the model",
       with("after\n" +
            std::string(9 * 9, ' ')
                .replace(0, 81,
                         [] {
                           // Nine Ifs, one more than the depth allowed. Their text replaces all 81
                           // of the spaces it is put into, so none of them reach the parser.
                           std::string ifs;
                           for (int i = 0; i < 9; ++i) ifs += "if 1 \"x\"\n";
                           return ifs;
                         }()) +
            "flag A1 on\n"),
       "nested deeper than 8"},
      {"a consequence outside an If", with("after\nflag A1 on\n"), "a flag change outside an If"},
      {"questions out of order", with("asking\nask 2\n"), "question 2 where question 1 belongs"},
      {"a question left out", with("asking\nask 1\n"), "question 2 is not listed"},
      {"question past 50",
       [&head] {
         std::string body;
         // Questions 21 to 51 are 31 lines, the last of them one past the limit of 50.
         for (int n = 21; n <= 51; ++n) body += "question " + std::to_string(n) + " \"q\" \"l\" \"5\"\n";
         return head + body + "end\n";
       }(),
       "more than 50 questions"},
      {"unknown line", with("colour 3\n"), "an unknown line"},
      {"raw control byte", with("form 2 choice\noption 2 1 \"a\tb\"\n"), "raw control"},
      {"bad escape", with("form 2 choice\noption 2 1 \"a%4\"\n"), "two upper-case hex digits"},
      {"line too long", with("form 2 choice\noption 2 1 \"" + std::string(600, 'a') + "\"\n"), "over 512 bytes"},
      {"after end", good + "form 2 text\n", "a line after end"},
      {"two forms", with("form 2 text\nform 2 yesno\n"), "a second form"},
  };
  for (const HostileCase& c : cases) {
    const Result<ParsedSidecar> out = ParseSidecar(c.bytes, x.q);
    EXPECT_FALSE(out) << c.what;
    // The reason is searched for as a part of the text, so the message may say more around it.
    EXPECT_NE(out.error().text.find(c.reason), std::string::npos) << c.what << ": " << out.error().text;
  }
}

TEST(SidecarFile, PathsBesideTheDefinition) {
  // The new ending keeps the letter case of the old one, as the next line shows for a lower-case
  // name.
  EXPECT_EQ(SidecarPathFor("c/ra/ASKWRITE/SURVEY.SVY"), "c/ra/ASKWRITE/SURVEY.SVX");
  EXPECT_EQ(SidecarPathFor("survey.svy"), "survey.svx");
  // Any other ending is kept and .SVX is added behind it, so this file cannot share a sidecar with
  // an ASKWRITE.SVY.
  EXPECT_EQ(SidecarPathFor("ASKWRITE.RCV"), "ASKWRITE.RCV.SVX");
}

}  // namespace
