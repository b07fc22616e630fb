/*
 * Reads menu keys one byte at a time and beeps at unwanted ones.
 */
#include "screen/menu_keys.h"

#include "screen/drawing.h"
#include "screen/text_screen.h"

int ReadArrowStep() {
  const int step = ArrowStep(ReadKeyByte());
  if (step == 0) Beep();
  return step;
}

void BeepUntilEsc() {
  while (ReadKeyByte() != Key::Esc) Beep();
}
