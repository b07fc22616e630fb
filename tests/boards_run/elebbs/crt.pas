unit Crt;
{ The harness's EleBBS: the local screen's clock and colour. Ours. }
{$H-}
interface
var TextAttr: Byte;
procedure Delay(Ms: Longint);
implementation
procedure Delay(Ms: Longint);
begin
end;
end.
