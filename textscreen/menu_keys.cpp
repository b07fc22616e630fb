#include "textscreen/menu_keys.h"

#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

int ReadArrowStep(DosScreen& s) {
  const int step = ArrowStep(ReadKeyByte(s));
  if (step == 0) Beep(s);
  return step;
}

void BeepUntilEsc(DosScreen& s) {
  while (ReadKeyByte(s) != Key::Esc) Beep(s);
}
