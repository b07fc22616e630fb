#pragma once
// Core layer (questionnaire/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// The sidecar NAME.SVX: the questionnaire's extension (questionnaire/
// questionnaire_extension.h) as a text file beside NAME.SVY, written in the
// same commit as the pair. Lines end in LF; bytes below 32, '"', '%', 127
// and above 127 inside a quoted text are written %XX. Version 1:
//
//   askwrite sidecar 1
//   definition 0123456789abcdef         FNV-1a 64 of the .SVY's 1839 bytes
//   question 21 "TEXT" "LABEL" "LENGTH" each question past 20, in order
//   form 3 choice                       text, choice or yesno; "capitalise" after text
//   option 3 1 "A friend"               each option of a choice, in order
//   asking                              the asking sequence, if not the plain one:
//   ask 1                                 question 1
//   if 3 "2"                              If 3 = "2"
//   else / endif                          Else, EndIf
//   pause                                 WaitEnter
//   file "NEWS.ANS"                       DisplayFile NEWS.ANS
//   after                               the sequence after the answers are recorded:
//   security 50 / flag A1 on              SetSecurity, SetFlag (inside an If)
//   end                                 the last line
//
// Version 2, written only for a questionnaire opened from a script, adds
// the script's lines before the end line (questionnaire_extension.h's
// ScriptSource); version 1 files read as before:
//
//   script elebbs 0123456789abcdef      the board it was opened for, and its shape
//   kept "BYTES"                          a line kept as written, ended by CR LF
//   locked "BYTES"                        one the questionnaire doesn't hold at all
//   text 3 "VALUE" "BYTES" lf             a line holding a field: header N, text,
//                                         markoff, dashes, length or label of
//                                         question N, with the field's value;
//                                         "lf" or "none" after a line that ends
//                                         in LF alone or in nothing
//   tail "%1A"                            the bytes after the last line end
//
// A version 2 sidecar may be up to 16 MB and its script lines 4096 bytes.
//
// A record written with a sidecar carries a mark in a byte that holds no
// meaning (the last character byte of the output name, when the name has 12
// characters or fewer), so a load can tell a sidecar that went missing.
// The reader is strict: a file over 64 KB, a line over 512 bytes, an
// unknown line, a newer version, a missing end line (a cut-off file) and
// anything ExtensionProblem refuses give a reason and no extension.

#include <cstdint>
#include <string>
#include <string_view>

#include "questionnaire/definition_file.h"
#include "questionnaire/questionnaire_extension.h"
#include "text/result.h"

inline constexpr int kSidecarVersion = 2;
inline constexpr std::size_t kLargestSidecar = 64 * 1024;
// A version 2 sidecar keeps the lines of a script of up to 1 MB.
inline constexpr std::size_t kLargestScriptSidecar = 16 * 1024 * 1024;

// FNV-1a 64 of the record's bytes: the sidecar names the .SVY it goes with.
std::uint64_t DefinitionFingerprint(const DefinitionRecord& record);

// The record as Save writes it beside a sidecar: BuildDefinitionRecord with
// the mark when the extension is not empty, else exactly BuildDefinitionRecord.
DefinitionRecord BuildDefinitionRecordWith(const Questionnaire& q, const QuestionnaireExtension& e);
// True when the record carries the mark of a sidecar written beside it.
bool RecordMarksSidecar(const DefinitionRecord& record);

// The sidecar's bytes for the extension and the record written with it. An
// empty extension gives a sidecar of no items, which Save writes over an
// old NAME.SVX so that it doesn't outlive what it described.
std::string SidecarBytes(const QuestionnaireExtension& e, const DefinitionRecord& record);

// Bytes in: the extension and the fingerprint of the record it names, or
// the reason ("line 4: option key 3 is repeated for question 3"). The
// extension is checked against q (ExtensionProblem) as well as read.
struct ParsedSidecar {
  QuestionnaireExtension extension;
  std::uint64_t fingerprint = 0;
};
Result<ParsedSidecar> ParseSidecar(std::string_view bytes, const Questionnaire& q);

// False only when no file of the name is there (ENOENT): a sidecar that
// can't be read is still one that Save must not pass over.
bool SidecarExists(const std::string& hostPath);

// "C/RA/ASKWRITE/NAME.SVX" for "C/RA/ASKWRITE/NAME.SVY" (a lower-case
// ".svy" gives ".svx"); a path without the .SVY extension gets ".SVX" added.
std::string SidecarPathFor(std::string_view definitionPath);

// What a load found beside the .SVY.
struct SidecarLoad {
  QuestionnaireExtension extension;  // empty when there is none or it can't be used
  bool loaded = false;               // the extension came from the sidecar
  // When the sidecar is missing (the record's mark says one was written),
  // unreadable or refused: "SURVEY.SVX: line 4: ..." for the load screen
  // (which adds that the rest of the .SVY loaded); else "".
  std::string message;
};

// Loads the sidecar beside a .SVY just read (hostPath is the .SVY's): none
// and no mark gives an empty extension and no message; the seed part is
// never touched.
SidecarLoad LoadSidecarBeside(const std::string& definitionHostPath, const DefinitionRecord& record,
                              const Questionnaire& q);
