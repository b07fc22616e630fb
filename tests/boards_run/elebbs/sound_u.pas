unit Sound_U;
{ The harness's EleBBS: the sysop's console, which pages and yells nobody. Ours. }
{$H-}
interface
function RaYell: Boolean;
function ScrollLockOn: Boolean;
implementation
function RaYell: Boolean;
begin
  RaYell := false;
end;

function ScrollLockOn: Boolean;
begin
  ScrollLockOn := false;
end;
end.
