unit Control;
{ The harness's EleBBS: nothing of this unit is called; the objects it holds are in ObjDec. Ours. }
{$H-}
interface

implementation

end.
