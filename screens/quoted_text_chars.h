#pragma once
// Screens layer (screens/): may include screens, text-screen, terminal and core headers.
// The characters accepted in texts that the script writes between double
// quotes: question texts, output labels and headers.

#include "textscreen/field_editor.h"

// Every printable character but the double quote. The boards end a quoted
// text at its first inner quote and drop the rest of the line, and they have
// no escape for it, so a quote typed into such a text would cut it short for
// the caller. Texts loaded from a definition file keep what they hold.
inline constexpr CharSet QuotedTextChars = CharSet(PrintableChars).Remove('"');
