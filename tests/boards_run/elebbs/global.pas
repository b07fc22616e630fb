unit Global;
{ The harness's EleBBS: the line and system settings the questionnaire
  code reads, with only the fields it reads. Ours. }
{$H-}
interface

uses CfgRec;

type
  y2k_YearType = (y2k_SysDate, y2k_UserDate);

  tUserInfo = record
    Name       : String[35];
    Security   : Word;
    Flags      : FlagType;
    Attribute  : Byte;       { bit 1: clear screens }
    DateFormat : Byte;
    Comment    : String[80];
  end;

  tExitInfo = record
    Userinfo   : tUserInfo;
    PageReason : String[80];
    WantChat   : Boolean;
  end;

  tLanguage = record
    QuesPath : String;
  end;

  tLineCfg = record
    Exitinfo   : ^tExitInfo;
    Language   : ^tLanguage;
    RaduCodes  : Boolean;
    LocalOnly  : Boolean;
    SysOpKey   : Boolean;
    RipOn      : Boolean;
    AvatarOn   : Boolean;
    AnsiOn     : Boolean;
  end;

  tRaConfig = record
    SysPath, FileBasePath, MsgBasePath, TempCdFilePath, SemPath, MenuPath,
    NodeListPath, AttachPath, TextPath, RipIconPath, SystemName,
    ExternalEdCmd : String;
  end;

  tGlobalCfg = record
    RaConfig : ^tRaConfig;
  end;

const
  OS2         = 3;
  uonBrowsing = 0;
  uonQuestion = 5;

var
  LineCfg        : ^tLineCfg;
  GlobalCfg      : ^tGlobalCfg;
  ProgTerminated : Boolean;
  MultiTasker    : Byte;
  TelnetServ     : Boolean;

implementation

var
  TheLine    : tLineCfg;
  TheExit    : tExitInfo;
  TheLang    : tLanguage;
  TheGlobal  : tGlobalCfg;
  TheConfig  : tRaConfig;

begin
  FillChar(TheLine, SizeOf(TheLine), 0);
  FillChar(TheExit, SizeOf(TheExit), 0);
  FillChar(TheConfig, SizeOf(TheConfig), 0);
  TheLang.QuesPath := '';
  TheLine.Exitinfo := @TheExit;
  TheLine.Language := @TheLang;
  TheLine.AnsiOn := true;
  TheGlobal.RaConfig := @TheConfig;
  LineCfg := @TheLine;
  GlobalCfg := @TheGlobal;
  ProgTerminated := false;
  MultiTasker := 0;
  TelnetServ := false;
end.
