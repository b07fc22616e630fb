# Puts the body of each case of the command switch in questionnaire() in
# a block of its own. The board's compiler let a case label jump past a
# local's initialisation (File f in OutputAnswer, int flag in SetFlag);
# a conforming one refuses it. Each local is used in its own case only,
# so the blocks change nothing else.
/switch *\( *i *\)/ && !done { inSwitch = 1; depth = 0; opened = 0; first = 1 }
{
  line = $0
  if (inSwitch) {
    opens = gsub(/\{/, "{", line); closes = gsub(/\}/, "}", line)
    if (opened && depth + opens - closes == 0 && closes > 0) {
      print "}"; print $0; inSwitch = 0; done = 1; next
    }
    depth += opens - closes
    if (opens > 0) opened = 1
    if ($0 ~ /^[ \t]*case [0-9]+:/) {
      sub(/case [0-9]+:/, (first ? "" : "} ") "&{")
      first = 0
    }
  }
  print
}
