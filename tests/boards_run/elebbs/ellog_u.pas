unit ElLog_U;
{ The harness's EleBBS: the system log, which the caller doesn't see. Ours. }
{$H-}
interface

procedure RaLog(Sev: Char; S: String);

implementation

procedure RaLog(Sev: Char; S: String);
begin
end;

end.
