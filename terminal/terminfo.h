#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// Reading the terminal type's terminfo entry, once setupterm has loaded it,
// through ncurses' terminfo interface: what the frame writer and the key
// table are built from.

#include <string>

// Terminfo strings as the database holds them (unexpanded), empty where the
// terminal lacks the capability, and the flags and numbers that matter.
struct TerminalCapabilities {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cud1, cr, home, clear;
  std::string el, ech, rep;
  std::string sgr0, bold, blink, rev, smul, setaf, setab, smacs, rmacs, acsc;
  std::string ich, ich1;
  std::string civis, cnorm, ss, se;  // ss/se: the cursor's style (Ss, Se)
  std::string smam, rmam;
  std::string smcup, rmcup, smkx, rmkx, enacs;
  int colours = 0;                // max_colors; below 8 means none
  bool autoMargins = false;       // am
  bool eatNewlineGlitch = false;  // xenl
  bool backColourErase = false;   // bce
  bool moveInStandout = true;     // msgr
  bool utf8 = true;               // the locale's glyphs, else the look-alikes
};

// The capabilities of the terminal type that setupterm has loaded.
TerminalCapabilities CapabilitiesFromTerminfo(bool utf8);
// One string capability of that terminal type, unexpanded, or nullptr
// where it has none.
const char* TerminfoString(const char* name);
