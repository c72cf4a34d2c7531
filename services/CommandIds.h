// The ids of the commands that menus, toolbar buttons, accelerators and posted requests send to
// the windows. The menus and the texts of the language modules (data/lang) name the same
// commands by these numbers.
#pragma once

namespace Cmd {

// As case labels, two equal ids in one switch fail to compile, but elsewhere a duplicate goes
// unnoticed, so look through the whole list before taking a number. Names such as Font and Group
// are also members of the label's objects, so keep the Cmd prefix.
inline constexpr unsigned ZoomIn = 103;
inline constexpr unsigned ZoomOut = 104;
inline constexpr unsigned LayoutMode = 105;
inline constexpr unsigned RotateSelection = 107;
inline constexpr unsigned AlignSelection = 108;
inline constexpr unsigned RunJobFile = 112;
inline constexpr unsigned LabelSetup = 113;
inline constexpr unsigned Zoom = 114;
inline constexpr unsigned FitLabel = 115;
inline constexpr unsigned FitPage = 116;
inline constexpr unsigned FitObjects = 117;
inline constexpr unsigned Language = 118;
inline constexpr unsigned RunJobFileWithoutDialogs = 119;
inline constexpr unsigned LayoutTool = 120;
inline constexpr unsigned PreviousZoom = 121;
inline constexpr unsigned SnapToGrid = 122;
inline constexpr unsigned ShowGrid = 123;
inline constexpr unsigned FileNewStock = 129;
inline constexpr unsigned CheckDigits = 130;
inline constexpr unsigned Import = 131;
inline constexpr unsigned NoAction = 134;
inline constexpr unsigned ObjectProperties = 136;
inline constexpr unsigned PasteHere = 137;
inline constexpr unsigned DropPictureLinks = 138;
inline constexpr unsigned Lock = 141;
inline constexpr unsigned Frame = 142;
inline constexpr unsigned ExportToPrinter = 147;
inline constexpr unsigned ClearCache = 149;
inline constexpr unsigned BarcodeProperties = 158;
inline constexpr unsigned TextFitting = 159;
inline constexpr unsigned VariableProperties = 161;
inline constexpr unsigned PrinterElements = 162;
inline constexpr unsigned PrinterCounters = 163;
inline constexpr unsigned ShowLockedGroups = 164;
// Listed out of number order: 167 stands before 165 and 166, so the line above a gap does not show
// which numbers are free.
inline constexpr unsigned ShowParagraphFrames = 167;
inline constexpr unsigned ShowVariableNames = 165;
inline constexpr unsigned ShowVariableValues = 166;
// The six alignments run without a gap from 170 to 175, and the two spreads follow as 176 and 177.
// The next number, 178, is HelpOnly, so the run cannot grow at its end.
inline constexpr unsigned AlignTops = 170;
inline constexpr unsigned AlignBottoms = 171;
inline constexpr unsigned AlignMiddles = 172;
inline constexpr unsigned AlignLefts = 173;
inline constexpr unsigned AlignRights = 174;
inline constexpr unsigned AlignCentres = 175;
inline constexpr unsigned SpreadAcross = 176;
inline constexpr unsigned SpreadDown = 177;
inline constexpr unsigned HelpOnly = 178;
inline constexpr unsigned WebSupport = 185;
inline constexpr unsigned FrameEachObject = 186;
inline constexpr unsigned ConvertLabels = 196;
inline constexpr unsigned PageField = 197;
// The tools run unbroken from 201 to 210, then come 213, 214 and 220, and TextToolSecondVariant
// lies far off at 822. A test for 201 to 220 therefore misses one tool and lets through numbers
// with no name here, such as 211.
inline constexpr unsigned PointerTool = 201;
inline constexpr unsigned BarcodeTool = 202;
inline constexpr unsigned PictureTool = 203;
inline constexpr unsigned TextTool = 204;
inline constexpr unsigned InverseBoxTool = 205;
inline constexpr unsigned LineTool = 206;
inline constexpr unsigned RectangleTool = 207;
inline constexpr unsigned DataTextTool = 208;
inline constexpr unsigned DataBarcodeTool = 209;
inline constexpr unsigned DataPictureTool = 210;
inline constexpr unsigned RichTextTool = 213;
inline constexpr unsigned EllipseTool = 214;
inline constexpr unsigned FreeAngleLineTool = 220;
// Each style's Off id is its own id plus 10: Bold is 301 and BoldOff 311, Italic 302 and 312,
// Underline 305 and 315. A new style needs both numbers free to keep the pattern.
inline constexpr unsigned Bold = 301;
inline constexpr unsigned Italic = 302;
// The text bar's justification button toggled: selected paragraphs justified or not.
inline constexpr unsigned Justify = 304;
inline constexpr unsigned Underline = 305;
inline constexpr unsigned AlignLeft = 306;
inline constexpr unsigned Centre = 307;
inline constexpr unsigned AlignRight = 308;
inline constexpr unsigned Font = 309;
inline constexpr unsigned Size = 310;
inline constexpr unsigned BoldOff = 311;
inline constexpr unsigned ItalicOff = 312;
inline constexpr unsigned UnderlineOff = 315;
// The number in the name repeats the value, so the two have to change together. The same goes for
// the DatabaseBarButton and ContextInputKind names.
inline constexpr unsigned QuietlyAnswered401 = 401;
// The ids of this family are scattered from 402 to 437. A range test over them would also catch
// Variable (408) and the commands from 413 to 426, so they have to be tested one by one.
inline constexpr unsigned DatabaseBarButton402 = 402;
inline constexpr unsigned QuietlyAnswered405 = 405;
inline constexpr unsigned DatabaseBarButton407 = 407;
inline constexpr unsigned Variable = 408;
inline constexpr unsigned DatabaseBarButton409 = 409;
inline constexpr unsigned DatabaseBarButton410 = 410;
inline constexpr unsigned DatabaseBarButton411 = 411;
inline constexpr unsigned DatabaseBarButton412 = 412;
// Counter, prompt, date and time keep the same order for three targets: text starts at 413,
// barcode at 417 and paragraph at 423. Date is thus 415, 419 and 425, a step of 4 from text to
// barcode and of 10 from text to paragraph.
inline constexpr unsigned TextFromCounter = 413;
inline constexpr unsigned TextFromPrompt = 414;
inline constexpr unsigned TextFromDate = 415;
inline constexpr unsigned TextFromTime = 416;
inline constexpr unsigned BarcodeFromCounter = 417;
inline constexpr unsigned BarcodeFromPrompt = 418;
inline constexpr unsigned BarcodeFromDate = 419;
inline constexpr unsigned BarcodeFromTime = 420;
// For database, linked variable and script, the text and barcode ids are neighbours instead: 421
// and 422, 430 and 431, 445 and 446. These three sources have no paragraph id here.
inline constexpr unsigned TextFromDatabase = 421;
inline constexpr unsigned BarcodeFromDatabase = 422;
inline constexpr unsigned ParagraphFromCounter = 423;
inline constexpr unsigned ParagraphFromPrompt = 424;
inline constexpr unsigned ParagraphFromDate = 425;
inline constexpr unsigned ParagraphFromTime = 426;
inline constexpr unsigned DatabaseBarButton429 = 429;
inline constexpr unsigned TextFromLinkedVariable = 430;
inline constexpr unsigned BarcodeFromLinkedVariable = 431;
inline constexpr unsigned ContextInputKind432 = 432;
inline constexpr unsigned ContextInputKind433 = 433;
inline constexpr unsigned DatabaseBarButton434 = 434;
inline constexpr unsigned DatabaseBarButton435 = 435;
inline constexpr unsigned DatabaseBarButton436 = 436;
inline constexpr unsigned DatabaseBarButton437 = 437;
inline constexpr unsigned TextFromScript = 445;
inline constexpr unsigned BarcodeFromScript = 446;
inline constexpr unsigned RemoveConnection = 503;
inline constexpr unsigned NewConnection = 506;
inline constexpr unsigned SmallerText = 508;
inline constexpr unsigned LargerText = 509;
inline constexpr unsigned ComputerFonts = 510;
inline constexpr unsigned PrinterFonts = 511;
inline constexpr unsigned DeselectAll = 602;
inline constexpr unsigned TurnPrintUpright = 650;
inline constexpr unsigned TurnPrintOver = 651;
inline constexpr unsigned NewFromTemplate = 654;
// Only 702 and 703 follow the plane's number. The next id, 704, inserts a label file, and
// ViewAllPlanes is 719, so no id can be worked out for further planes.
inline constexpr unsigned ViewSecondPlane = 702;
inline constexpr unsigned ViewThirdPlane = 703;
inline constexpr unsigned InsertLabelFile = 704;
inline constexpr unsigned StockManager = 705;
inline constexpr unsigned PrintClearedValues = 706;
inline constexpr unsigned FitDefault = 716;
inline constexpr unsigned Properties = 718;
inline constexpr unsigned ViewAllPlanes = 719;
inline constexpr unsigned Group = 737;
inline constexpr unsigned Ungroup = 738;
inline constexpr unsigned TurnLabel = 742;
inline constexpr unsigned ContextObjectOnly = 745;
inline constexpr unsigned ActiveLabelOnly = 748;
inline constexpr unsigned RfidLock = 800;
inline constexpr unsigned DeleteGuideLine = 806;
inline constexpr unsigned GuideLineProperties = 807;
inline constexpr unsigned DeleteAllGuideLines = 808;
inline constexpr unsigned AddGuideLine = 809;
inline constexpr unsigned SnapToGuideLines = 812;
inline constexpr unsigned ShowGuideLines = 813;
inline constexpr unsigned InstallPrinter = 814;
inline constexpr unsigned RemovePrinter = 815;
inline constexpr unsigned EmbedGraphics = 818;
inline constexpr unsigned TextToolSecondVariant = 822;
inline constexpr unsigned Options = 830;
inline constexpr unsigned HelpContents = 2001;
inline constexpr unsigned HelpIndex = 2002;
inline constexpr unsigned HelpAbout = 2009;
inline constexpr unsigned WebHome = 2010;
inline constexpr unsigned ReloadGuiProfile = 5000;
inline constexpr unsigned EditPasteSpecial = 24311;
inline constexpr unsigned EditPasteLink = 24312;
inline constexpr unsigned EditInsertObject = 24313;
inline constexpr unsigned EditLinks = 24314;
inline constexpr unsigned EditShowObjects = 24315;
// Undo to Delete run from 24321 to 24325, but Redo stands apart at 24329 and falls outside a test
// of that run.
inline constexpr unsigned Undo = 24321;
inline constexpr unsigned Cut = 24322;
inline constexpr unsigned Copy = 24323;
inline constexpr unsigned Paste = 24324;
inline constexpr unsigned Delete = 24325;
inline constexpr unsigned Redo = 24329;
inline constexpr unsigned Print = 24337;
inline constexpr unsigned PrinterSetup = 24338;
inline constexpr unsigned PrintSimulation = 24340;
inline constexpr unsigned PrinterProperties = 24342;
inline constexpr unsigned SendByMail = 24345;
inline constexpr unsigned CascadeChildren = 24361;
inline constexpr unsigned TileChildren = 24362;
inline constexpr unsigned TileChildrenStacked = 24363;
// The font downloader's commands, one per kind of printer, and the commands of a range that is
// answered and ignored.
inline constexpr unsigned FontDownloaderFirst = 31890;
inline constexpr unsigned FontDownloaderLast = 31898;
inline constexpr unsigned IgnoredFirst = 31920;
// Both ends belong to the range, which makes sixteen ids. A new command must not take one of them,
// or it could be swallowed without effect.
inline constexpr unsigned IgnoredLast = 31935;
// The highest id here. WM_COMMAND carries the id in the low 16 bits of wParam, so no command can
// go above 65535.
inline constexpr unsigned OemLink = 31950;

}  // namespace Cmd

// The editing requests automation posts to a label's design window (the id of the object or
// function rides in the message's first parameter).
namespace EditRequest {

// These are window message numbers, not command ids: 1425 is WM_USER (1024) plus 401.
// ObjectProperties exists in both namespaces, as command 136 and as message 1426, so the prefix
// decides which one is meant.
inline constexpr unsigned NewFunction = 1425;
inline constexpr unsigned ObjectProperties = 1426;
inline constexpr unsigned FunctionProperties = 1427;
inline constexpr unsigned DeleteObject = 1428;
inline constexpr unsigned DeleteFunction = 1429;

}  // namespace EditRequest
