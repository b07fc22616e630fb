unit Limit_U;
{ The harness's EleBBS: the time limits of a security level; the harness keeps none. Ours. }
{$H-}
interface
procedure GetLevelLimitsInfo(Level: Word; WarnMsg, IgnoreTime: Boolean);
procedure SetTime(Left: Word);
implementation
procedure GetLevelLimitsInfo(Level: Word; WarnMsg, IgnoreTime: Boolean);
begin
end;

procedure SetTime(Left: Word);
begin
end;
end.
