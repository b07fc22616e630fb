unit Multi;
{ The harness's EleBBS: the time slice, which a harness run needs none of. Ours. }
{$H-}
interface
procedure DoSlice;
implementation
procedure DoSlice;
begin
end;
end.
