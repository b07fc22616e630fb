unit JDates;
{ The harness's EleBBS: the clock, fixed at 2 January 2027, 12:34, so
  that transcripts compare. Ours. }
{$H-}
interface

function DateStr: String;
function TimeStr(WithSec, WithHS: Boolean): String;
function MonthString(Month: Word): String;

implementation

function DateStr: String;
begin
  DateStr := '01-02-27';
end;

function TimeStr(WithSec, WithHS: Boolean): String;
begin
  TimeStr := '12:34';
  if WithSec then TimeStr := '12:34:00';
end;

function MonthString(Month: Word): String;
const Names: array[1..12] of String[9] = ('January', 'February', 'March', 'April', 'May', 'June', 'July',
                                          'August', 'September', 'October', 'November', 'December');
begin
  if (Month >= 1) and (Month <= 12) then MonthString := Names[Month] else MonthString := '';
end;

end.
