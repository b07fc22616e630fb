unit DispAns;
{ The harness's EleBBS: showing a text file; the caller sees its name in brackets. Ours. }
{$H-}
interface
uses CfgRec;
function DisplayHotFile(FileName: String; const HotKeys: CharSet): Char;
implementation
uses ObjDec;

function DisplayHotFile(FileName: String; const HotKeys: CharSet): Char;
begin
  Event('DisplayFile ' + FileName);
  DisplayHotFile := #0;
end;
end.
