unit ObjDec;
{ The harness's EleBBS: the objects of the board that the questionnaire
  code calls. What is sent goes to standard output, the caller's keys come
  from the list the harness was given, and what the board does outside the
  script is shown in brackets: "[DisplayFile NEWS]". Ours. }
{$H-}
interface

uses CfgRec, Global;

type
  tTerminalObj = object
    procedure RaCodeStr(var S: MacroStr);
  end;
  pTerminalObj = ^tTerminalObj;

  tOutputObj = object
    procedure ClearScreen;
    procedure ResetLines(Ct: Word);
    function StopMore: Boolean;
    function WhereX: Byte;
    function WhereY: Byte;
    procedure DisplayAttr(Attr: Byte);
  end;
  pOutputObj = ^tOutputObj;

  tInputObj = object
    function ReadKey: Char;
    function Keypressed: Boolean;
    procedure WaitEnter;
    procedure PutInBuffer(S: String; SysOp: Boolean);
    procedure UpdateScrn;
  end;
  pInputObj = ^tInputObj;

  tLanguageObj = object
    function RaFormatDate(D: String; Format: Byte; YearType: y2k_YearType; UserFormat: Byte): String;
  end;
  pLanguageObj = ^tLanguageObj;

  tTimeInfo = record
    InterNodeChecking : Boolean;
  end;
  tControlObj = object
    TimeInfo : tTimeInfo;
    function CheckAll: Boolean;
    procedure SetTimeOut;
  end;
  pControlObj = ^tControlObj;

  tUserOn = record
    Status   : Byte;
    StatDesc : String;
  end;
  tMultiLnObj = object
    UserOn : ^tUserOn;
    procedure WriteUserOn(StatDesc: String; Status: Longint);
  end;
  pMultiLnObj = ^tMultiLnObj;

  tOutBlockObj = object
    procedure DumpBlock;
  end;
  pOutBlockObj = ^tOutBlockObj;

var
  termObj     : pTerminalObj;
  OutputObj   : pOutputObj;
  InputObj    : pInputObj;
  LangObj     : pLanguageObj;
  contrObj    : pControlObj;
  MultiLnObj  : pMultiLnObj;
  OutBlockObj : pOutBlockObj;

{ The caller's keys, and how many were read. }
var
  CallerKeys : AnsiString;
  KeysRead   : Longint;

procedure Send(const S: AnsiString);
procedure Event(const What: AnsiString);

implementation

procedure Send(const S: AnsiString);
begin
  Write(S);
end;

procedure Event(const What: AnsiString);
begin
  Send('[' + What + ']');
end;

{ Macros (^F, ^K) are the only thing it changes; the scripts here have none. }
procedure tTerminalObj.RaCodeStr(var S: MacroStr);
begin
end;

{ The board's own clear screen: cyan, then ANSI's clear (inout_u). }
procedure tOutputObj.ClearScreen;
begin
  Send(#27'[0;36m'#27'[40m'#27'[1H'#27'[2J');
end;

procedure tOutputObj.ResetLines(Ct: Word);
begin
end;

function tOutputObj.StopMore: Boolean;
begin
  StopMore := false;
end;

function tOutputObj.WhereX: Byte;
begin
  WhereX := 1;
end;

function tOutputObj.WhereY: Byte;
begin
  WhereY := 1;
end;

procedure tOutputObj.DisplayAttr(Attr: Byte);
begin
end;

{ A key of the caller's; when none is left the caller has hung up, and the
  board ends what it is doing (ProgTerminated). }
function tInputObj.ReadKey: Char;
begin
  Flush(Output);
  if KeysRead >= Length(CallerKeys) then
    begin
      ProgTerminated := true;
      ReadKey := #13;
      EXIT;
    end;
  Inc(KeysRead);
  ReadKey := CallerKeys[KeysRead];
end;

function tInputObj.Keypressed: Boolean;
begin
  Keypressed := KeysRead < Length(CallerKeys);
end;

{ Waits for Enter; shows nothing. }
procedure tInputObj.WaitEnter;
begin
  repeat until (ReadKey = #13) or ProgTerminated;
end;

procedure tInputObj.PutInBuffer(S: String; SysOp: Boolean);
begin
  Event('typed ahead ' + S);
end;

procedure tInputObj.UpdateScrn;
begin
end;

{ The date as the harness fixes it, 2 January 2027, in MM-DD-YY. }
function tLanguageObj.RaFormatDate(D: String; Format: Byte; YearType: y2k_YearType; UserFormat: Byte): String;
begin
  RaFormatDate := D;
end;

function tControlObj.CheckAll: Boolean;
begin
  CheckAll := not ProgTerminated;
end;

procedure tControlObj.SetTimeOut;
begin
end;

procedure tMultiLnObj.WriteUserOn(StatDesc: String; Status: Longint);
begin
end;

procedure tOutBlockObj.DumpBlock;
begin
end;

var
  TheUserOn : tUserOn;

begin
  New(termObj);
  New(OutputObj);
  New(InputObj);
  New(LangObj);
  New(contrObj);
  contrObj^.TimeInfo.InterNodeChecking := false;
  New(MultiLnObj);
  TheUserOn.Status := 0;
  TheUserOn.StatDesc := '';
  MultiLnObj^.UserOn := @TheUserOn;
  New(OutBlockObj);
  CallerKeys := '';
  KeysRead := 0;
end.
