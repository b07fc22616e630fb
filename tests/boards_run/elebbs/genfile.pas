unit GenFile;
{ The harness's EleBBS: the file helpers the questionnaire code calls. Ours. }
{$H-}
interface

function  TextFilePos(var F: Text): Longint;
procedure TextSeek(var F: Text; N: Longint);
function  FileExist(FName: String): Boolean;
function  EraseFile(FName: String): Boolean;
function  GetVolumeLabel(Drive: String): String;

implementation

uses SysUtils;

function TextFilePos(var F: Text): Longint;
begin
  { The byte offset of the next line: the buffer's start less what is unread. }
  TextFilePos := FileSeek(TextRec(F).Handle, 0, 1) - (TextRec(F).BufEnd - TextRec(F).BufPos);
end;

procedure TextSeek(var F: Text; N: Longint);
begin
  FileSeek(TextRec(F).Handle, N, 0);
  TextRec(F).BufPos := 0;
  TextRec(F).BufEnd := 0;
end;

function FileExist(FName: String): Boolean;
begin
  FileExist := FileExists(FName);
end;

{ The scripts here touch no files of their own; these say what was asked. }
function EraseFile(FName: String): Boolean;
begin
  EraseFile := DeleteFile(FName);
end;

function GetVolumeLabel(Drive: String): String;
begin
  GetVolumeLabel := 'HARNESS';
end;

end.
