unit Mail;
{ The harness's EleBBS: the message base; a message deleted is shown in brackets. Ours. }
{$H-}
interface
procedure SilentDeleteMsg(BoardNr: Longint; MessageNr: Longint; CheckAccess: Boolean);
implementation
uses ObjDec, LongStr;

procedure SilentDeleteMsg(BoardNr: Longint; MessageNr: Longint; CheckAccess: Boolean);
begin
  Event('DeleteMsg ' + FStr(BoardNr) + ' ' + FStr(MessageNr));
end;
end.
