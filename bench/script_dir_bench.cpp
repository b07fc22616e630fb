// askwrite_bench_script_dir: the cost a file of `askwrite --script -d` (all
// the scripts or none, through the journal) against the floor of a plain
// loop that writes, fsyncs and renames each file, at each count given, and
// the program's peak memory. Both write over old targets. Prints
// "script_dir_N_us_per_file V", "script_dir_N_floor_us_per_file V" and
// "script_dir_N_peak_kb V" lines for scripts/bench.sh.
//
// usage: askwrite_bench_script_dir ASKWRITE COUNT...

#include <fcntl.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_state.h"
#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire.h"
#include "support/file_bytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string NameOf(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "N%05d", i);
  return name;
}

// count .SVY files with the output names N00000 ..., and old scripts over
// which both runs write.
std::vector<std::string> Prepare(int count) {
  const std::string empty = BuildDefinitionRecord(Questionnaire{}).Bytes();
  std::vector<std::string> args;
  for (const char* dir : {"out", "floor"}) fs::create_directory(dir);
  for (int i = 0; i < count; ++i) {
    std::string svy = empty;
    const std::string name = NameOf(i);
    svy[0] = static_cast<char>(name.size());
    svy.replace(1, name.size(), name);
    args.push_back(name + ".SVY");
    std::ofstream(args.back(), std::ios::binary) << svy;
    for (const char* dir : {"out/", "floor/"}) std::ofstream(dir + name + ".Q-A") << "old\r\n";
  }
  return args;
}

struct ScriptDirRun {
  double us = 0;
  long peakKb = 0;
};

ScriptDirRun RunScriptDir(const std::string& askwrite, const std::vector<std::string>& svys) {
  std::vector<std::string> all = {askwrite, "--script", "-d", "out"};
  all.insert(all.end(), svys.begin(), svys.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its "wrote" lines (standard error, one a file) would bury the table;
  // a failure still shows as the exit status below.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, askwrite.c_str(), &actions, nullptr, argv.data(), environ) != 0) std::exit(1);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "askwrite --script -d failed: status %d\n", status);
    std::exit(1);
  }
  return {us, usage.ru_maxrss};
}

// The floor: each script written to a temporary name, fsynced, closed and
// renamed over its target, then the directory fsynced once. Run again, it
// writes over its own files.
double RunFloor(int count) {
  std::vector<std::string> scripts;
  for (int i = 0; i < count; ++i) scripts.push_back(ReadBytes("out/" + NameOf(i) + ".Q-A"));
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string target = "floor/" + NameOf(i) + ".Q-A", temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, scripts[i].data(), scripts[i].size()) != static_cast<ssize_t>(scripts[i].size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
      std::exit(1);
  }
  const int dir = ::open("floor", O_RDONLY | O_DIRECTORY);
  ::fsync(dir);
  ::close(dir);
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ASKWRITE COUNT...\n", argv[0]);
    return 2;
  }
  const std::string askwrite = fs::absolute(argv[1]).string();
  // 100,000 names are near the 2 MB the default stack leaves for arguments
  // (a quarter of it): the program gets room for them.
  rlimit stack{};
  if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < (64u << 20) &&
      (stack.rlim_max == RLIM_INFINITY || stack.rlim_max >= (64u << 20))) {
    stack.rlim_cur = 64u << 20;
    ::setrlimit(RLIMIT_STACK, &stack);
  }
  for (int a = 2; a < argc; ++a) {
    const int count = std::atoi(argv[a]);
    BenchScratchDir dir;
    const std::vector<std::string> svys = Prepare(count);
    // The floor before and after the program's run, so a disk that other
    // work slows for a while weighs on both sides alike.
    const double floorBefore = RunFloor(count);
    const ScriptDirRun script = RunScriptDir(askwrite, svys);
    const double floorUs = (floorBefore + RunFloor(count)) / 2;
    std::printf("script_dir_%d_us_per_file %.1f\n", count, script.us / count);
    std::printf("script_dir_%d_floor_us_per_file %.1f\n", count, floorUs / count);
    std::printf("script_dir_%d_peak_kb %ld\n", count, script.peakKb);
    std::fflush(stdout);
  }
  return 0;
}
