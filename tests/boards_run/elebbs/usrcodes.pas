unit UsrCodes;
{ The harness's EleBBS: the user record's fields by letter; the scripts here use none. Ours. }
{$H-}
interface
function UserCodeString(C: Char; var WasNumeric: Boolean; var Buf; DoSet: Boolean): String;
implementation
function UserCodeString(C: Char; var WasNumeric: Boolean; var Buf; DoSet: Boolean): String;
begin
  WasNumeric := false;
  UserCodeString := '';
end;
end.
