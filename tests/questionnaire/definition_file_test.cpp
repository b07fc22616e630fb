// Loading .SVY files, and a questionnaire surviving a save and a load.

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

#include "screens/definition_load.h"
#include "questionnaire/definition_file.h"
#include "screens/save_fixture.h"

namespace fs = std::filesystem;

namespace {

// Tests how .SVY files are loaded, on the screen through LoadDefinition and without one through
// ReadDefinitionFile. Load runs LoadDefinition with a given list of keys; a refused file shows a
// message that waits for a key, so run.exhausted stays empty only if the keys were enough. One
// test saves a full questionnaire and reads it back, a table of cases patches single bytes of a
// blank record, and the last tests use names that aren't regular files.
struct DefinitionFileTest : SaveFixture {
  void Load(const char* name, const std::string& keys = "") {
    RunScreenHeadless(run, keys, [this, name] { LoadDefinition(run, name); });
  }
};

// Every stored field away from its default, with slot 20 filled while the
// limit is 19: Save and load bring back all of it but questionLimit.
TEST_F(DefinitionFileTest, SaveAndLoadRestoreEveryStoredField) {
  Questionnaire& qn = run.questionnaire;
  qn.outputName.Assign("SURVEY_1");
  qn.questionColor = 14;
  qn.markoffColor = 2;
  qn.borderColor = 13;
  qn.headers[0].Assign(std::string(40, 'a'));
  qn.headers[1].Assign("Second");
  qn.headers[2].Assign("|\"quoted\"|");
  qn.centerHeaders.Assign("Y");
  // Every third label is empty. Even slots have the length "05", which must come back with its
  // zero because the field is text.
  for (int q = 1; q <= 20; ++q)
    SetSlot(run, q, "Question " + std::to_string(q) + "?", q % 3 == 0 ? "" : "Label" + std::to_string(q),
            q % 2 == 0 ? "05" : std::to_string(q));
  // A negative value shows that the sign survives the two stored bytes.
  qn.security = -1234;
  // The values repeat 0, 1, 2, but a group has 8 flags, so the second group starts with 2 and not
  // 0. Groups or flags stored in the wrong order would therefore show.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 8; ++j) qn.flagActions[i][j] = static_cast<std::uint8_t>((i * 8 + j) % 3);
  run.settings.askBeforeSaving = 1;
  fs::create_directories(dir.path() / "DEF");
  run.settings.svyPath.Assign("DEF\\");
  Save();
  ASSERT_TRUE(run.ended) << run.exhausted;
  // Taken after Save, not before: saving with askBeforeSaving on has set questionLimit to 19.
  const Questionnaire saved = run.questionnaire;
  ASSERT_EQ(saved.questionLimit, 19);

  HeadlessRun load;
  load.settings.svyPath.Assign("DEF\\");
  // A value other than the usual start, to show that loading doesn't move the current question.
  load.currentQuestion = 7;
  RunScreenHeadless(load, "", [&] { LoadDefinition(load, "SURVEY_1"); });
  EXPECT_EQ(load.exhausted, "");
  Questionnaire expected = saved;
  expected.questionLimit = 20;  // not in the file: the load leaves it alone
  EXPECT_EQ(load.questionnaire, expected);
  EXPECT_EQ(load.currentQuestion, 7);
}

// A record image with every length 0, to be patched per case.
std::string BlankRecord() {
  // The dots fill the text bytes, so a reader that ignored a length of 0 would bring them into a
  // field.
  std::string record(kDefinitionRecordSize, '.');
  // Each text is a length byte and its characters. The name takes 14 bytes, three colours follow,
  // and the headers take 62 each from 17 to 202. Then come 20 question texts of 56 bytes, 20
  // labels of 21 and 20 lengths of 3, which end at 1803; security has 2 bytes, the flags 32, and
  // the last text 2, which makes 1839.
  for (std::size_t at : {0, 17, 79, 141}) record[at] = 0;
  for (int q = 0; q < 20; ++q) record[203 + 56 * q] = record[1323 + 21 * q] = record[1743 + 3 * q] = 0;
  record[1803] = record[1804] = 0;
  for (int f = 0; f < 32; ++f) record[1805 + f] = 0;
  record[1837] = 0;
  return record;
}

std::string Stored(std::string record, std::size_t at, const std::string& lengthAndText) {
  // Overwrites as many bytes as it puts in, so the size stays the same as long as the text ends
  // within the record. "\x05Y" at 1837 just fits.
  record.replace(at, lengthAndText.size(), lengthAndText);
  return record;
}

struct LoadCase {
  const char* name;
  std::function<void(const fs::path&)> prepare;  // in the scratch directory, svyPath "DEF\"
  bool loads;
  std::function<void(const Run&)> check;  // when it loads
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// DefinitionFileTest is already a test fixture, so only the parameter interface is added;
// TestWithParam would bring in a second base of type Test.
struct LoadTest : DefinitionFileTest, ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, LoadsWholeRecordsAndRefusesTheRest) {
  const LoadCase& c = GetParam();
  fs::create_directories(dir.path() / "DEF");
  run.settings.svyPath.Assign("DEF\\");
  c.prepare(dir.path() / "DEF");
  const Questionnaire before = run.questionnaire;
  if (c.loads) {
    // No keys are given: if the load failed, its message would wait for one and run.exhausted
    // would say so.
    Load("SURVEY");
    ASSERT_EQ(run.exhausted, "") << "the load failed";
    c.check(run);
    return;
  }
  // The one key closes the message.
  Load("SURVEY", "<F1>");
  EXPECT_EQ(run.exhausted, "");
  EXPECT_EQ(run.questionnaire, before);
  // The message in blinking black on grey on row 16, the reason below; then
  // the desktop pattern is back on both rows and the window is the inside
  // of the filenames screen.
  const std::string message = " File DEF\\SURVEY.SVY missing or invalid file format! ";
  // The screen as it was before the first key was read, while the message was showing.
  const TextScreen& shown = run.Before(0);
  // The message has 53 characters, so it starts at (79 - 53) / 2 + 2 = 15 and ends at column 67.
  const int first = (79 - static_cast<int>(message.size())) / 2 + 2;  // CenterLine's rule
  EXPECT_EQ(Row(shown, 16, first, first + static_cast<int>(message.size()) - 1), message);
  // 240 is 0xF0: the blink bit 128, background 7 (112) and foreground 0.
  EXPECT_EQ(AttrAt(shown, first, 16), 240);
  // The reason differs from case to case, so the row need only not be blank.
  EXPECT_NE(Row(shown, 17), std::string(80, ' '));
  EXPECT_EQ(Row(run.Last(), 16), std::string(80, '\xB0'));
  EXPECT_EQ(Row(run.Last(), 17), std::string(80, '\xB0'));
  EXPECT_EQ(AttrAt(run.Last(), 40, 16), 7);
  EXPECT_EQ(run.Last().windowLeft, 21);
  EXPECT_EQ(run.Last().windowBottom, 13);
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(
        LoadCase{"Missing", [](const fs::path&) {}, false, {}},
        LoadCase{"OneByteShort",
                 [](const fs::path& d) { WriteBytes(d / "SURVEY.SVY", BlankRecord().substr(0, 1838)); },
                 false,
                 {}},
        LoadCase{"Empty", [](const fs::path& d) { WriteBytes(d / "SURVEY.SVY", ""); }, false, {}},
        LoadCase{"ADirectory", [](const fs::path& d) { fs::create_directories(d / "SURVEY.SVY"); }, false, {}},
        LoadCase{"OneByteLongIgnoresTheRest",
                 [](const fs::path& d) {
                   // The literal is split because a hex escape takes in each hex digit that
                   // follows; "\x03ABC" would be read as one number.
                   WriteBytes(d / "SURVEY.SVY", Stored(BlankRecord(), 0,
                                                       "\x03"
                                                       "ABC") +
                                                    "Z");
                 },
                 true, [](const ::Run& run) { EXPECT_EQ(run.questionnaire.outputName.View(), "ABC"); }},
        LoadCase{"StoredNameWinsOverTheTypedOne",
                 [](const fs::path& d) {
                   WriteBytes(d / "SURVEY.SVY", Stored(BlankRecord(), 0,
                                                       "\x07"
                                                       "OLDNAME"));
                 },
                 true, [](const ::Run& run) { EXPECT_EQ(run.questionnaire.outputName.View(), "OLDNAME"); }},
        LoadCase{"OverlongLengthBytesAreCut",
                 [](const fs::path& d) {
                   // 0xC8 is 200, but a header holds 61 characters. The stored length counts only
                   // up to the size of its field: below, 255 is cut to 13, 9 to 2 and 5 to 1.
                   // Taken as it stands, the 9 would read on into the next slots.
                   std::string r = Stored(BlankRecord(), 17, std::string(1, '\xC8') + std::string(61, 'h'));
                   r = Stored(r, 0,
                              "\xFF"
                              "ABCDEFGHIJKLM");
                   r = Stored(r, 1743,
                              "\x09"
                              "12");
                   r = Stored(r, 1837,
                              "\x05"
                              "Y");
                   WriteBytes(d / "SURVEY.SVY", r);
                 },
                 true,
                 [](const ::Run& run) {
                   EXPECT_EQ(run.questionnaire.headers[0].View(), std::string(61, 'h'));
                   EXPECT_EQ(run.questionnaire.outputName.View(), "ABCDEFGHIJKLM");
                   EXPECT_EQ(run.questionnaire.Slot(1).answerLength.View(), "12");
                   EXPECT_EQ(run.questionnaire.centerHeaders.View(), "Y");
                 }},
        LoadCase{"ValuesTakenAsStored",
                 [](const fs::path& d) {
                   std::string r = BlankRecord();
                   r[14] = '\xFE';
                   // The length 2 has to be given, because the first byte is 0 and would end a
                   // plain C string at once.
                   r = Stored(r, 1803, std::string("\x00\x80", 2));  // -32768, little-endian
                   r[1805 + 31] = 7;                                 // D8
                   WriteBytes(d / "SURVEY.SVY", r);
                 },
                 true,
                 [](const ::Run& run) {
                   // The colour is an unsigned byte: 0xFE is 254, not -2.
                   EXPECT_EQ(run.questionnaire.questionColor, 254);
                   EXPECT_EQ(run.questionnaire.security, -32768);
                   EXPECT_EQ(run.questionnaire.flagActions[3][7], 7);
                   EXPECT_TRUE(run.questionnaire.headers[0].Empty());
                   EXPECT_TRUE(run.questionnaire.centerHeaders.Empty());
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FileExistsTest, TellsReadableFilesFromTheRest) {
  ScratchDir dir;
  WriteBytes(dir.path() / "THERE.SVY", "x");
  // The names here are relative, so the test needs the scratch directory to be the working
  // directory.
  ASSERT_EQ(::mkfifo("FIFO.SVY", 0600), 0);
  ::alarm(10);  // a FIFO must not block: fail rather than hang
  EXPECT_TRUE(FileExists("THERE.SVY"));
  EXPECT_FALSE(FileExists("ABSENT.SVY"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("FIFO.SVY"));
  ::alarm(0);
}

// Only a regular file is read: a FIFO would block the load until something
// writes to it, a link to a device would read the device (the terminal's
// keys, or /dev/zero's endless zeros) as the record. Each is refused at
// once with the reason, and the questionnaire stays as it was.
TEST_F(DefinitionFileTest, NamesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Case cases[] = {
      {"FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file: a FIFO"},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       "not a regular file: a character device"},
      {"directory", [](const fs::path& p) { fs::create_directories(p); }, "not a regular file: a directory"},
  };
  fs::create_directories(dir.path() / "DEF");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path svy = dir.path() / "DEF" / "SURVEY.SVY";
    // The three cases use the same name, so the FIFO or link of the case before must go first, or
    // making the next one fails. For a link, remove_all takes away the link and not the device.
    fs::remove_all(svy);
    c.make(svy);
    HeadlessRun load;
    load.settings.svyPath.Assign("DEF\\");
    const Questionnaire before = load.questionnaire;
    // The key that closes the message, put in the queue before the screen runs.
    load.console.AddKeys(" ");
    ::alarm(10);  // fail rather than hang
    RunScreenHeadless(load, "", [&] { LoadDefinition(load, "SURVEY"); });
    ::alarm(0);
    EXPECT_EQ(load.exhausted, "");
    EXPECT_EQ(load.questionnaire, before);
    const std::string reason = std::string(" ") + c.reason + " ";
    EXPECT_NE(Row(load.Before(0), 17).find(reason), std::string::npos) << Row(load.Before(0), 17);

    // The same file read without a screen: the error puts the path before the reason, while the
    // screen shows the reason on its own row.
    const Result<Questionnaire> read = ReadDefinitionFile(svy.string());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().text, svy.string() + ": " + c.reason);
  }
}

}  // namespace
