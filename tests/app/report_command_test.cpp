// The built program's --report: the worked example in each form and where
// it goes, the width and character set of the text, the reports of bad
// lines, failures; and the page as a real browser reads it.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "questionnaire/answer_file.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire_extension.h"
#include "questionnaire/sidecar_file.h"
#include "report/answer_tally.h"
#include "report/report_formats.h"
#include "report/report_input.h"
#include "support/golden.h"
#include "support/report_question.h"
#include "support/scratch_dir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Ran {
  int status = -1;
  std::string out, err;
};

// argv in the current directory with standard input from stdinPath; env
// entries ("NAME=value") go before the program through env(1).
Ran Spawn(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "ran.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "ran.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Ran ran;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ran.status = 127;
    return ran;
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ran.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  ran.out = ReadBytes("ran.out");
  ran.err = ReadBytes("ran.err");
  fs::remove("ran.out");
  fs::remove("ran.err");
  return ran;
}

// askwrite with the arguments under COLUMNS and LC_ALL as given (unset
// when empty), standard output not a terminal.
Ran Askwrite(const std::vector<std::string>& args, const std::string& columns = "80",
             const std::string& locale = "C.UTF-8", const std::string& stdinPath = "/dev/null") {
  std::vector<std::string> all = {"/usr/bin/env", "-u", "COLUMNS", "-u", "LANG", "-u", "LC_CTYPE"};
  if (!columns.empty()) all.push_back("COLUMNS=" + columns);
  all.push_back("LC_ALL=" + locale);
  all.push_back(ASKWRITE_BINARY);
  all.insert(all.end(), args.begin(), args.end());
  return Spawn(all, stdinPath);
}

const char* const kForeignLine =
    "SURVEY.ASW:7: line matches no label of the questionnaire: \"      Favourite colour Blue\"\n";

void WorkedExampleFiles() {
  WriteBytes("SURVEY.SVY", Golden("worked_example.SVY"));
  WriteBytes("SURVEY.ASW", Golden("worked_example.ASW"));
}

// Each form, to standard output or to -o's file, from a file or from "-".
TEST(ReportCommandTest, WorkedExampleInEachFormWhereverItGoes) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
    const char* file;  // where it goes, or null for standard output
  };
  const std::vector<Case> cases = {
      {{"--report", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.txt", nullptr},
      {{"--report", "-o", "-", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.txt", nullptr},
      {{"--report", "-o", "r.html", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.html", "r.html"},
      {{"--report", "-o", "R.HTM", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.html", "R.HTM"},
      {{"--report", "--output=r.json", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.json", "r.json"},
      {{"--report", "--format=json", "SURVEY.SVY", "SURVEY.ASW"}, "worked_example_report.json", nullptr},
      {{"--report", "--format", "html", "-o", "page", "SURVEY.SVY", "SURVEY.ASW"},
       "worked_example_report.html",
       "page"},
      {{"--report", "--format=text", "-o", "r.json", "SURVEY.SVY", "SURVEY.ASW"},
       "worked_example_report.txt",
       "r.json"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WorkedExampleFiles();
    const Ran ran = Askwrite(c.args);
    SCOPED_TRACE(c.args[2]);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, std::string("askwrite: ") + kForeignLine);
    if (c.file == nullptr) {
      EXPECT_EQ(ran.out, Golden(c.golden));
    } else {
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(ReadBytes(c.file), Golden(c.golden));
    }
  }
  ScratchDir dir;
  WorkedExampleFiles();
  const Ran fromStdin = Askwrite({"--report", "SURVEY.SVY", "-"}, "80", "C.UTF-8", "SURVEY.ASW");
  EXPECT_EQ(fromStdin.out, Golden("worked_example_report.txt"));
  EXPECT_EQ(fromStdin.err,
            "askwrite: standard input:7: line matches no label of the questionnaire: "
            "\"      Favourite colour Blue\"\n");
  // Labels not justified: read with the justified labels of the default
  // switches, nothing matches, and the exit status says so; with
  // ASKWRITE.CFG saying so, the same report.
  WriteBytes("SURVEY.ASW", Golden("worked_example_unjustified.ASW"));
  const Ran wrongSwitch = Askwrite({"--report", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(wrongSwitch.status, 1);
  EXPECT_TRUE(
      wrongSwitch.err.ends_with("askwrite: no line of SURVEY.ASW matched a label of SURVEY.SVY with labels "
                                "justified (the default; no ASKWRITE.CFG here): is it this questionnaire's "
                                "answer file, written with the same switch?\n"))
      << wrongSwitch.err;
  ConfigRecord config = ConfigRecord::Defaults();
  // With the file, the message names it.
  WriteBytes(kConfigFileName, config.Bytes());
  EXPECT_NE(Askwrite({"--report", "SURVEY.SVY", "SURVEY.ASW"}).err.find("justified (as ASKWRITE.CFG says): is it"),
            std::string::npos);
  config.justifyLabels = 0;
  WriteBytes(kConfigFileName, config.Bytes());
  const Ran unjustified = Askwrite({"--report", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(unjustified.status, 0);
  EXPECT_EQ(unjustified.out, Golden("worked_example_report.txt"));
}

// A definition saved with settings whose NAME.SVX went missing: the report
// says so in its own terms (every question counted as free text), not as
// a script would.
TEST(ReportCommandTest, AMissingSidecarIsNamedForTheReport) {
  ScratchDir dir;
  WorkedExampleFiles();
  const Questionnaire q = QuestionnaireFromRecord(*DefinitionRecord::Parse(Golden("worked_example.SVY")));
  QuestionnaireExtension e;
  e.Form(1).capitalise = true;
  WriteBytes("SURVEY.SVY", BuildDefinitionRecordWith(q, e).Bytes());  // marked for a SURVEY.SVX it lacks
  const Ran ran = Askwrite({"--report", "SURVEY.SVY", "SURVEY.ASW"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, std::string("askwrite: SURVEY.SVX is missing; the report counts every question as free text\n"
                                 "askwrite: ") +
                         kForeignLine);
}

// The text fits COLUMNS, and a locale that isn't UTF-8 gets ASCII: '#'
// bars, '?' for a letter it can't show.
TEST(ReportCommandTest, TextFitsTheColumnsAndTheLocale) {
  ScratchDir dir;
  WorkedExampleFiles();
  struct Case {
    const char* columns;
    const char* locale;
    std::size_t widest;
    bool ascii;
  };
  for (const Case& c : {Case{"50", "C.UTF-8", 50, false}, Case{"120", "C", 120, true}, Case{"", "C", 80, true},
                        Case{"junk", "C.UTF-8", 80, false}}) {
    const Ran ran = Askwrite({"--report", "SURVEY.SVY", "SURVEY.ASW"}, c.columns, c.locale);
    SCOPED_TRACE(std::string(c.columns) + " " + c.locale);
    EXPECT_EQ(ran.status, 0);
    std::size_t column = 0, widest = 0;
    for (const char ch : ran.out) {
      if (ch == '\n')
        column = 0;
      else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
        widest = std::max(widest, ++column);
    }
    EXPECT_GT(widest, c.widest - 5) << ran.out;
    EXPECT_LE(widest, c.widest) << ran.out;
    EXPECT_EQ(ran.out.find('#') != std::string::npos, c.ascii);
    EXPECT_EQ(ran.out.find("M?nchen") != std::string::npos, c.ascii);
    EXPECT_EQ(ran.out.find("M\xC3\xBCnchen") != std::string::npos, !c.ascii);
  }
}

TEST(ReportCommandTest, FilesThatCantBeReadOrWrittenExitOne) {
  ScratchDir dir;
  WorkedExampleFiles();
  fs::create_directory("adir");
  struct Case {
    std::vector<std::string> args;
    const char* errStart;
  };
  for (const Case& c :
       std::vector<Case>{{{"--report", "NONE.SVY", "SURVEY.ASW"}, "askwrite: NONE.SVY: "},
                         {{"--report", "SURVEY.SVY", "SURVEY.ASW", "NONE.ASW"}, "askwrite: SURVEY.ASW:7: "},
                         {{"--report", "SURVEY.SVY", "adir"}, "askwrite: adir: Is a directory"},
                         {{"--report", "-o", "nodir/r.html", "SURVEY.SVY", "SURVEY.ASW"}, "askwrite: SURVEY.ASW:7: "},
                         {{"--report", "-o", "./SURVEY.ASW", "SURVEY.SVY", "SURVEY.ASW"},
                          "askwrite: ./SURVEY.ASW: is the input SURVEY.ASW; nothing was written\n"},
                         {{"--report", "-o", "SURVEY.SVY", "SURVEY.SVY", "SURVEY.ASW"},
                          "askwrite: SURVEY.SVY: is the input SURVEY.SVY; nothing was written\n"}}) {
    const Ran ran = Askwrite(c.args);
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "");
    EXPECT_TRUE(ran.err.starts_with(c.errStart)) << ran.err;
  }
  EXPECT_FALSE(fs::exists("nodir"));
  EXPECT_EQ(ReadBytes("SURVEY.ASW"), Golden("worked_example.ASW"));
  EXPECT_EQ(ReadBytes("SURVEY.SVY"), Golden("worked_example.SVY"));
}

// -o's file is replaced whole or not at all, as the system calls show: the
// report goes into a new temporary file beside it, flushed to the disk
// before the rename onto the target, and the directory after it; the
// target itself is never opened for writing.
TEST(ReportCommandTest, OutputFileIsReplacedThroughAFlushedTemporary) {
  ScratchDir dir;
  WorkedExampleFiles();
  WriteBytes("r.html", "old\n");
  const Ran ran = Spawn({"/usr/bin/env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-o", "trace.log", "-e",
                         "trace=openat,open,creat,renameat,renameat2,rename,fsync,fdatasync", ASKWRITE_BINARY,
                         "--report", "-o", "r.html", "SURVEY.SVY", "SURVEY.ASW"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ReadBytes("r.html"), Golden("worked_example_report.html"));
  const std::string log = ReadBytes("trace.log");
  std::smatch m;
  const std::regex temporary(R"re(openat\((\d+), "(r\.html\.askwrite-\w+)", O_RDWR\|O_CREAT\|O_EXCL[^)]*\) = (\d+))re");
  ASSERT_TRUE(std::regex_search(log, m, temporary)) << log;
  const std::string dirFd = m[1], name = m[2], fd = m[3];
  const std::size_t created = static_cast<std::size_t>(m.position(0));
  const std::size_t flushed = log.find("fsync(" + fd + ")", created);
  const std::size_t renamed = log.find("renameat(" + dirFd + ", \"" + name + "\", " + dirFd + ", \"r.html\") = 0");
  ASSERT_NE(flushed, std::string::npos) << log;
  ASSERT_NE(renamed, std::string::npos) << log;
  EXPECT_LT(flushed, renamed);
  EXPECT_NE(log.find("fsync(" + dirFd + ")", renamed), std::string::npos) << log;
  EXPECT_FALSE(std::regex_search(log, std::regex(R"re("r\.html", O_WRONLY)re"))) << log;
  EXPECT_FALSE(std::regex_search(log, std::regex(R"re("r\.html", O_RDWR)re"))) << log;
}

// Chromium, headless, when it can run here: a test that can't start it
// skips and says why.
struct Browser {
  std::string path;
  std::string why;  // when path is empty
};

Browser FindChromium() {
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (::access(candidate, X_OK) != 0) continue;
    const Ran ran = Spawn({candidate, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom", "about:blank"});
    if (ran.status == 0 && ran.out.find("<body>") != std::string::npos) return {candidate, {}};
    return {{}, std::string(candidate) + " doesn't run headless here (exit " + std::to_string(ran.status) + ")"};
  }
  return {{}, "no chromium (Debian's chromium package, installed by scripts/ensure-deps.sh --tests)"};
}

// The DOM the browser built of a page: what it parsed, not the bytes sent.
std::string DumpDom(const Browser& browser, const fs::path& page) {
  const Ran ran = Spawn({browser.path, "--headless", "--no-sandbox", "--disable-gpu", "--dump-dom",
                         "file://" + fs::absolute(page).string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  return ran.out;
}

struct ChartBar {
  std::string label, value;
  bool operator==(const ChartBar&) const = default;
};

// Each section's bars as the DOM has them, by the section's id.
std::vector<std::pair<std::string, std::vector<ChartBar>>> Charts(const std::string& dom) {
  std::vector<std::pair<std::string, std::vector<ChartBar>>> charts;
  const std::regex section(R"re(<section class="[a-z]+" id="([a-z0-9]+)">)re");
  const std::regex bar(
      R"re(<div class="bar" role="row"><span class="label" role="cell">([^<]*)</span><span class="track"><svg[^>]*><rect[^>]*width="([0-9.]+)"[^>]*>(?:</rect>)?</svg></span><span class="value" role="cell">([0-9]+))re");
  for (auto s = std::sregex_iterator(dom.begin(), dom.end(), section); s != std::sregex_iterator(); ++s) {
    const std::size_t start = static_cast<std::size_t>(s->position(0));
    const std::size_t end = dom.find("</section>", start);
    const std::string body = dom.substr(start, end - start);
    std::vector<ChartBar> bars;
    for (auto b = std::sregex_iterator(body.begin(), body.end(), bar); b != std::sregex_iterator(); ++b)
      bars.push_back({(*b)[1], (*b)[3]});
    charts.emplace_back((*s)[1], std::move(bars));
  }
  return charts;
}

TEST(ReportPageTest, ChromiumShowsEachChartsBarsAndNothingRuns) {
  const Browser browser = FindChromium();
  if (browser.path.empty()) GTEST_SKIP() << browser.why;
  ScratchDir dir;
  WorkedExampleFiles();
  ASSERT_EQ(Askwrite({"--report", "-o", "r.html", "SURVEY.SVY", "SURVEY.ASW"}).status, 0);
  const std::string dom = DumpDom(browser, "r.html");
  const std::vector<std::pair<std::string, std::vector<ChartBar>>> expected = {
      {"time", {{"2026-12-20", "2"}, {"2026-12-21", "1"}}},
      {"q1", {{"Anna Caller", "1"}, {"Bob Builder", "1"}, {"Joe Sysop", "1"}}},
      {"q2", {{"M\xC3\xBCnchen", "1"}, {"Springfield, IL", "1"}}},
  };
  EXPECT_EQ(Charts(dom), expected) << dom;
  EXPECT_NE(dom.find("<title>FILENAME: callers' answers, 2026-12-20 to 2026-12-21</title>"), std::string::npos);

  // Hostile answers: text in the DOM, no element, attribute or script.
  WriteBytes("EVIL.ASW",
             "*** <script>alert(1)</script> completed questionnaire at 10:00 on 01-02-27 ***\r\n"
             "           Full name <script>alert(1)</script>\r\n"
             "                City \"><svg onload=alert(1)>\r\n"
             "*** B completed questionnaire at 10:00 on 01-02-27 ***\r\n"
             "           Full name \x01\x1b[31m\xC3\x28\xFF" +
                 std::string(4000, 'x') +
                 "\r\n"
                 "                City " +
                 std::string(5000, 'y') + "\r\n");
  const Ran evil = Askwrite({"--report", "-o", "evil.html", "SURVEY.SVY", "EVIL.ASW"});
  ASSERT_EQ(evil.status, 0) << evil.err;
  EXPECT_NE(evil.err.find("askwrite: EVIL.ASW:6: line is longer than 4096 bytes; skipped"), std::string::npos)
      << evil.err;
  const std::string evilDom = DumpDom(browser, "evil.html");
  EXPECT_EQ(evilDom.find("<script"), std::string::npos);
  EXPECT_EQ(evilDom.find("onload=\""), std::string::npos);
  EXPECT_EQ(evilDom.find("<svg onload"), std::string::npos);
  EXPECT_NE(evilDom.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
  EXPECT_NE(evilDom.find("\"&gt;&lt;svg onload=alert(1)&gt;"), std::string::npos);
  const auto evilCharts = Charts(evilDom);
  ASSERT_EQ(evilCharts.size(), 3u);
  EXPECT_EQ(evilCharts[1].second.size(), 2u);  // both names, as text
  EXPECT_EQ(evilCharts[2].second.size(), 1u);  // the city; the 5 KB line was skipped

  // Choice, yes/no and number questions, from the report's own input (the
  // definition file holds free text only): options by their texts, the
  // answers that are no option, and the histogram's bins.
  ReportInput input;
  input.name = "KINDS";
  const auto question = [&input](const char* label, ReportKind kind, std::vector<ReportOption> options) {
    input.questions.push_back(
        MakeReportQuestion(static_cast<int>(input.questions.size()) + 1, label, kind, std::move(options)));
  };
  question("Found", ReportKind::Choice, {{"1", "A friend"}, {"2", "A <BBS> list"}, {"3", "FidoNet"}});
  question("News", ReportKind::YesNo, {});
  question("Age", ReportKind::FreeText, {});
  std::string kinds;
  const std::vector<std::vector<const char*>> rows = {
      {"1", "Y", "18"}, {"2", "y", "19"}, {"2", "N", "19"}, {"9", "Y", "21"}, {"2", "", "18"}};
  for (const auto& row : rows)
    kinds += std::string("*** C completed questionnaire at 10:00 on 01-02-27 ***\r\nFound ") + row[0] + "\r\nNews " +
             row[1] + "\r\nAge " + row[2] + "\r\n";
  AnswerTally tally(input);
  AnswerCsv reader(tally.Columns(), "K.ASW");
  reader.SendEntriesTo(&tally);
  std::string unused, reports;
  reader.Feed(kinds, unused, reports);
  reader.Finish(unused, reports);
  WriteBytes("kinds.html", HtmlReport(tally.Report(reader.reportCount())));
  const std::vector<std::pair<std::string, std::vector<ChartBar>>> kindCharts = {
      {"time", {{"2027-01-02", "5"}}},
      {"q1", {{"A friend", "1"}, {"A &lt;BBS&gt; list", "3"}, {"FidoNet", "0"}, {"(no option)", "1"}}},
      {"q2", {{"Yes", "3"}, {"No", "1"}}},
      {"q3", {{"18", "2"}, {"19", "2"}, {"20", "0"}, {"21", "1"}}},
  };
  EXPECT_EQ(Charts(DumpDom(browser, "kinds.html")), kindCharts);

  // A screenshot, phone-wide and desktop-wide: the page renders.
  for (const char* size : {"390,844", "1000,1200"}) {
    const Ran shot = Spawn({browser.path, "--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                            std::string("--window-size=") + size, "--screenshot=" + fs::absolute("shot.png").string(),
                            "file://" + fs::absolute("r.html").string()});
    EXPECT_EQ(shot.status, 0) << shot.err;
    const std::string png = ReadBytes("shot.png");
    EXPECT_GT(png.size(), 5000u) << size;
    EXPECT_TRUE(png.starts_with("\x89PNG\r\n\x1a\n")) << size;
    fs::remove("shot.png");
  }
}

}  // namespace
