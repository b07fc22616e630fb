unit EleMenu;
{ The harness's EleBBS: the menu functions; the caller sees each call in brackets, with its data. Ours. }
{$H-}
interface
uses CfgRec;
function ExecuteMenuFunc(Typ: Byte; MiscData: String; HotKeys: String; var GotoMenu: Boolean; var HotKeySet: CharSet): Char;
function GetArrowKeys: Char;
implementation
uses ObjDec, LongStr;

function ExecuteMenuFunc(Typ: Byte; MiscData: String; HotKeys: String; var GotoMenu: Boolean; var HotKeySet: CharSet): Char;
begin
  Event('MenuCmnd ' + FStr(Typ) + ' ' + MiscData);
  GotoMenu := false;
  ExecuteMenuFunc := #0;
end;

function GetArrowKeys: Char;
begin
  GetArrowKeys := InputObj^.ReadKey;
end;
end.
