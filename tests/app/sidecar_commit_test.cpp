// The sidecar goes in the same commit as the record, held at the system
// calls: --import of a script with a choice writes NAME.SVY and NAME.SVX,
// and when the kernel fails the second rename (strace's fault injection)
// both old files are left as they were, with no temporary file beside them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/golden.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScript =
    "PostInfo\r\nDisplay \"|\"\r\nDisplay \"1) A friend|\"\r\nDisplay \"2) A list|\"\r\nDisplay \"Found us? \"\r\n"
    "GetChoice 12 1\r\nOutputAnswer \"Found \" 1\r\nQuit\r\n";

int Import(const std::string& strace) {
  return std::system((strace + " '" + std::string(ASKWRITE_BINARY) + "' --import MINE.Q-A >/dev/null 2>&1").c_str());
}

TEST(SidecarCommitTest, AFailedSecondRenameLeavesTheOldRecordAndSidecar) {
  ASSERT_EQ(std::system("strace -V >/dev/null 2>&1"), 0) << "strace is needed: scripts/ensure-deps.sh installs it";
  ScratchDir dir;
  WriteBytes("MINE.Q-A", kScript);
  WriteBytes("MINE.SVY", "old svy");
  WriteBytes("MINE.SVX", "old svx");
  EXPECT_NE(Import("strace -f -o /dev/null -e trace=rename,renameat,renameat2 "
                   "-e inject=rename,renameat,renameat2:error=EACCES:when=2"),
            0);
  EXPECT_EQ(ReadBytes("MINE.SVY"), "old svy");
  EXPECT_EQ(ReadBytes("MINE.SVX"), "old svx");
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find(".askwrite-"), std::string::npos) << entry.path();

  // Without the fault both are replaced, the sidecar naming the record.
  ASSERT_EQ(Import(""), 0);
  EXPECT_EQ(ReadBytes("MINE.SVY").size(), 1839u);
  // A hand-written script: its lines are kept, in a version 2 sidecar.
  EXPECT_TRUE(ReadBytes("MINE.SVX").starts_with("askwrite sidecar 2\ndefinition ")) << ReadBytes("MINE.SVX");
}

}  // namespace
