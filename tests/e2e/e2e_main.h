#pragma once
// The programs an end-to-end suite runs, as its command line names them:
// the askwrite binary first, then (for the suites that use it) the terminal
// backend alone under askwrite_terminal_probe. Set by the suites' shared
// main (e2e_main.cpp) before any test runs; absolute paths.

#include <string>

extern std::string askwriteBinary;
extern std::string probeBinary;  // empty in suites that don't use the probe
