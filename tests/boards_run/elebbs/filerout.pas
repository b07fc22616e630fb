unit FileROut;
{ The harness's EleBBS: names of the board's files and areas; the scripts here use none. Ours. }
{$H-}
interface
function OpenRaFile(S: String): String;
function Ra250Area(Board: Word): Longint;
function Ra250MsgArea(Board: Word): Longint;
implementation
function OpenRaFile(S: String): String;
begin
  OpenRaFile := S;
end;

function Ra250Area(Board: Word): Longint;
begin
  Ra250Area := Board;
end;

function Ra250MsgArea(Board: Word): Longint;
begin
  Ra250MsgArea := Board;
end;
end.
