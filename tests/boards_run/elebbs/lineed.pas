unit LineEd;
{ The harness's EleBBS: the line editor an Ask reads its answer with: the
  caller's keys are echoed, Backspace rubs out, Enter ends; Capitalise raises
  the first letter and each one after a blank, "-", "." or "," and lowers the
  rest (but the letter after "Mc" or "Mac" stays as typed); then the
  configured normal colour (7 on 0) is sent, as the board sends it after every
  answer. Word wrap (Ask ... YES) is not modelled: a key past the length is
  refused. Ours. }
{$H-}
interface
uses CfgRec;
procedure GetString(var InputStr: String; const InputLen: Byte; const Legals: CharSet;
                    const Capitalize, Password, WordWrap, IsIemsi: Boolean);
implementation
uses SysUtils, ObjDec, Global;

procedure GetString(var InputStr: String; const InputLen: Byte; const Legals: CharSet;
                    const Capitalize, Password, WordWrap, IsIemsi: Boolean);
var Key, Typed: Char;
    Last: String;
begin
  InputStr := '';
  repeat
    Key := InputObj^.ReadKey;
    if ProgTerminated then BREAK;
    if (Key = #8) and (Length(InputStr) > 0) then
      begin
        SetLength(InputStr, Length(InputStr) - 1);
        Send(#8' '#8);
      end
    else if (Key in Legals) and (Length(InputStr) < InputLen) then
      begin
        if Capitalize then
          begin
            Typed := Key;
            if (Length(InputStr) = 0) or (InputStr[Length(InputStr)] in [' ', '-', '.', ',']) then Key := UpCase(Key)
              else if Key in ['A'..'Z'] then Key := Chr(Ord(Key) + 32);
            { after "Mc" and "Mac" the letter stays as typed }
            Last := UpperCase(Copy(InputStr, Length(InputStr) - 2, 3));
            if (Length(InputStr) > 0) and (InputStr[Length(InputStr)] = 'c') and
               ((Copy(Last, Length(Last) - 1, 2) = 'MC') or (Last = 'MAC')) then Key := Typed;
          end;
        InputStr := InputStr + Key;
        if Password then Send('*') else Send(Key);
      end;
  until Key = #13;
  Send('`F7:`B0:');
end;
end.
