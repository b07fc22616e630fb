unit ExecFunc;
{ The harness's EleBBS: running a program; the caller sees the command in brackets. Ours. }
{$H-}
interface
procedure RaExec(Cmd: String; IsDOS, ShowMsg, IsMailer, ForceInherit: Boolean; var ExitCode: Word; var Success: Boolean);
implementation
uses ObjDec;

procedure RaExec(Cmd: String; IsDOS, ShowMsg, IsMailer, ForceInherit: Boolean; var ExitCode: Word; var Success: Boolean);
begin
  Event('Exec ' + Cmd);
  ExitCode := 0;
  Success := true;
end;
end.
