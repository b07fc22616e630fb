program EleBBS_Question;
{ The harness's EleBBS: runs the board's questionnaire code (QuestObj) on
  a script in the current directory for a caller whose keys are given,
  writing what the caller is sent to standard output and the user's state
  to STATE.OUT.

    elebbs_question NAME KEYS [SECURITY [FLAGS]]

  NAME is the script's name (the board reads lowercase NAME.q-a); KEYS the
  caller's keys, with \r for Enter, \b for Backspace, \e for Esc, \t for
  Tab, \\ and \xNN; FLAGS like A1,B2. The user has ANSI and clear-screen
  on. Answers go to lowercase NAME.asw. Ours. }
{$H-}

uses SysUtils, CfgRec, Flags, Global, ObjDec, Question;

function Decode(const Text: AnsiString): AnsiString;
var I: Longint;
begin
  Decode := '';
  I := 1;
  while I <= Length(Text) do
    begin
      if (Text[I] = '\') and (I < Length(Text)) then
        begin
          Inc(I);
          case Text[I] of
            'r': Decode := Decode + #13;
            'b': Decode := Decode + #8;
            'e': Decode := Decode + #27;
            't': Decode := Decode + #9;
            'x': begin
                   Decode := Decode + Chr(StrToInt('$' + Copy(Text, I + 1, 2)));
                   Inc(I, 2);
                 end;
            else Decode := Decode + Text[I];
          end;
        end
      else Decode := Decode + Text[I];
      Inc(I);
    end;
end;

procedure WriteState;
var F: Text;
    Letter, Number: Longint;
begin
  Assign(F, 'STATE.OUT');
  Rewrite(F);
  WriteLn(F, 'security ', LineCfg^.Exitinfo^.Userinfo.Security);
  Write(F, 'flags');
  for Letter := 1 to 4 do
    for Number := 1 to 8 do
      if (LineCfg^.Exitinfo^.Userinfo.Flags[Letter] and (1 shl (Number - 1))) <> 0 then
        Write(F, ' ', Chr(Ord('A') + Letter - 1), Number);
  WriteLn(F);
  WriteLn(F, 'keys left ', Length(CallerKeys) - KeysRead);
  if ProgTerminated then WriteLn(F, 'end hung up: the caller''s keys ran out')
    else WriteLn(F, 'end script ended');
  Close(F);
end;

var Q: QuestObj;
    Given: AnsiString;
    I: Longint;
begin
  if ParamCount < 2 then
    begin
      WriteLn(StdErr, 'usage: elebbs_question NAME KEYS [SECURITY [FLAGS]]');
      Halt(2);
    end;
  CallerKeys := Decode(ParamStr(2));
  with LineCfg^.Exitinfo^.Userinfo do
    begin
      Name := 'John Caller';
      Security := 10;
      if ParamCount >= 3 then Security := StrToInt(ParamStr(3));
      Attribute := 2;  { clear screens on }
      FillChar(Flags, SizeOf(Flags), 0);
      if ParamCount >= 4 then
        begin
          Given := ParamStr(4);
          I := 1;
          while I < Length(Given) do
            begin
              RaSetFlags(Flags, Copy(Given, I, 2));
              Inc(I, 3);
            end;
        end;
    end;
  Q.Init;
  Q.Process(ParamStr(1), false, '');
  Q.Done;
  Flush(Output);
  WriteState;
end.
