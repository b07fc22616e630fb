/*
 * Copies the loaded terminfo entry into a TerminalCapabilities by looking each capability up by
 * its short name, so setupterm must have succeeded before either function runs.
 */
#include "terminal/terminfo.h"

// Last: term.h defines the long capability names (lines, columns, ...) as
// macros.
#include <term.h>

const char* TerminfoString(const char* name) {
  char* value = tigetstr(name);
  // tigetstr has two failure values: null for a capability the entry lacks, and (char*)-1 for a
  // name that is not a string capability. Both become nullptr, so callers need one test and never
  // read through the -1 pointer.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

TerminalCapabilities CapabilitiesFromTerminfo(bool utf8) {
  TerminalCapabilities caps;
  // Pairs a member pointer with a terminfo name, so one loop can fill all the string fields. A
  // string field without a row in the table stays empty, which reads as a capability the terminal
  // lacks.
  struct StringCap {
    std::string TerminalCapabilities::*field;
    const char* name;
  };
  static constexpr StringCap kStrings[] = {
      {&TerminalCapabilities::cup, "cup"},     {&TerminalCapabilities::hpa, "hpa"},
      {&TerminalCapabilities::vpa, "vpa"},     {&TerminalCapabilities::cuf, "cuf"},
      {&TerminalCapabilities::cuf1, "cuf1"},   {&TerminalCapabilities::cub, "cub"},
      {&TerminalCapabilities::cub1, "cub1"},   {&TerminalCapabilities::cud1, "cud1"},
      {&TerminalCapabilities::cr, "cr"},       {&TerminalCapabilities::home, "home"},
      {&TerminalCapabilities::clear, "clear"}, {&TerminalCapabilities::el, "el"},
      {&TerminalCapabilities::ech, "ech"},     {&TerminalCapabilities::rep, "rep"},
      {&TerminalCapabilities::sgr0, "sgr0"},   {&TerminalCapabilities::bold, "bold"},
      {&TerminalCapabilities::blink, "blink"}, {&TerminalCapabilities::rev, "rev"},
      {&TerminalCapabilities::smul, "smul"},   {&TerminalCapabilities::ich, "ich"},
      {&TerminalCapabilities::ich1, "ich1"},   {&TerminalCapabilities::setaf, "setaf"},
      {&TerminalCapabilities::setab, "setab"}, {&TerminalCapabilities::smacs, "smacs"},
      {&TerminalCapabilities::rmacs, "rmacs"}, {&TerminalCapabilities::acsc, "acsc"},
      {&TerminalCapabilities::civis, "civis"}, {&TerminalCapabilities::cnorm, "cnorm"},
      {&TerminalCapabilities::ss, "Ss"},       {&TerminalCapabilities::se, "Se"},
      {&TerminalCapabilities::smam, "smam"},   {&TerminalCapabilities::rmam, "rmam"},
      {&TerminalCapabilities::smcup, "smcup"}, {&TerminalCapabilities::rmcup, "rmcup"},
      {&TerminalCapabilities::smkx, "smkx"},   {&TerminalCapabilities::rmkx, "rmkx"},
      {&TerminalCapabilities::enacs, "enacs"},
  };
  for (const StringCap& c : kStrings) {
    const char* value = TerminfoString(c.name);
    // A std::string can't be built from a null pointer, hence the empty string for an absent
    // capability.
    caps.*c.field = value ? value : "";
  }
  // A terminal without reverse video may still have standout.
  if (caps.rev.empty() && TerminfoString("smso")) caps.rev = TerminfoString("smso");
  // tigetnum gives -1 for an absent number and -2 for a name that isn't numeric; both fall below 8
  // and so mean no colours.
  caps.colours = tigetnum("colors");
  // tigetflag gives -1 for a name that is not a boolean, which would convert to true; comparing
  // with 0 keeps it false.
  caps.autoMargins = tigetflag("am") > 0;
  caps.eatNewlineGlitch = tigetflag("xenl") > 0;
  caps.backColourErase = tigetflag("bce") > 0;
  caps.moveInStandout = tigetflag("msgr") > 0;
  caps.utf8 = utf8;
  return caps;
}
