unit StatusB;
{ The harness's EleBBS: the sysop's status bar. Ours. }
{$H-}
interface
procedure StatusDisplay(StatusType: Byte; DoneManual: Boolean);
implementation
procedure StatusDisplay(StatusType: Byte; DoneManual: Boolean);
begin
end;
end.
