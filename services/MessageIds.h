// The ids of the texts the program shows: messages and questions through ReportError, texts
// loaded with LoadResString, and the failures the checks report. The texts themselves are in the
// language modules (data/lang), each under its number.
#pragma once

namespace Msg {

inline constexpr int Back = 702;
inline constexpr int ThirdPage = 703;
inline constexpr int Import = 1002;
inline constexpr int LabelFileNotRead = 1003;
inline constexpr int TypeText = 1010;
inline constexpr int NoPrinterInstalled = 1011;
inline constexpr int PrinterCannotBeSelected = 1012;
inline constexpr int PictureFileNotRead = 1013;
inline constexpr int ValueOutsideLimitsVariable = 1021;
inline constexpr int RfidAnswerNotHex = 1040;
inline constexpr int BarcodeCannotShowVariable = 1049;
inline constexpr int DateNotValid = 1057;
inline constexpr int TimeNotValid = 1058;
inline constexpr int StockBackgroundNotRead = 1064;
inline constexpr int FunctionInUse = 1074;
inline constexpr int DefineFieldsTextTableFirst = 1084;
inline constexpr int ValueBelowLowestValueAllowed = 1130;
inline constexpr int ValueAboveHighestValueAllowed = 1131;
inline constexpr int LabelNoVariableName = 1140;
inline constexpr int BarcodeCannotEncodeContents = 1150;
inline constexpr int CharactersOutsideFormatRemoved = 1151;
inline constexpr int ValueNotOneListEntries = 1152;
inline constexpr int FileNotImported = 1170;
inline constexpr int PrinterKeepsNoGraphicName = 1176;
inline constexpr int SomeObjectsDidNotSuit = 1179;
inline constexpr int ChooseDatabase = 1180;
inline constexpr int FieldsTableNotRead = 1190;
inline constexpr int ChooseLeastOneField = 1191;
inline constexpr int ChooseQuantityField = 1192;
inline constexpr int DatabaseFileDoesNotExist = 1193;
inline constexpr int TypePrompt = 1200;
inline constexpr int TypeStartValue = 1201;
inline constexpr int ChoosePicture = 1202;
inline constexpr int LabelPrinterUnusable = 1203;
inline constexpr int Welcome = 1213;
inline constexpr int TypeRollOverValue = 1258;
inline constexpr int ChooseField = 1274;
inline constexpr int PrintQuantityInvalid = 1277;
inline constexpr int FileNotWritable = 1281;
inline constexpr int NoUsablePrinter = 1282;
inline constexpr int DefaultPrinterReplaced = 1283;
inline constexpr int ConnectionInUse = 1285;
inline constexpr int PrinterNotFound = 1289;
inline constexpr int StockNotServed = 1290;
inline constexpr int AnotherObjectName = 1291;
inline constexpr int ChooseObjectsLink = 1292;
inline constexpr int TypeNameObject = 1293;
inline constexpr int DefaultPrinterNotUsable = 1303;
inline constexpr int PrinterCannotKeepCounter = 1335;
inline constexpr int PrintParameterNotKnown = 1357;
inline constexpr int ChooseRfidPrinterFont = 1366;
inline constexpr int LabelPrinterNoSettings = 1371;
inline constexpr int SharedPrinterSettingsFailed = 1372;
inline constexpr int PrinterSettingsNotShared = 1373;
inline constexpr int PrinterHasNoDriverSettings = 1507;
inline constexpr int TextPartOfPrinterJoin = 1516;
inline constexpr int TextPrinterJoinsCannotTake = 1517;
inline constexpr int PrinterJoinsOnlyOneVariable = 1518;
inline constexpr int PrinterJoinsOnlyFixedTexts = 1519;
inline constexpr int PrinterCannotJoinTexts = 1520;
inline constexpr int PrinterCannotKeepClock = 1522;
inline constexpr int PrinterCannotKeepClockBecause = 1528;
inline constexpr int PrinterCannotUsed = 1587;
inline constexpr int PrinterSettingsNotCopied = 1588;
inline constexpr int PrinterGivesNoSettings = 1589;
inline constexpr int PrinterDoesNotSupportSynchronized = 1601;
inline constexpr int LabelUsesStoreRecallFeatures = 1606;
inline constexpr int NoInstalledPrinterName = 1612;
inline constexpr int NewVariableDoesNotFitRfid = 1620;
inline constexpr int PrinterCannotJoinItsClock = 1622;
inline constexpr int PrinterCannotChangedWhilePrints = 1663;
inline constexpr int PrinterReportedError = 4104;
inline constexpr int PrinterBandsDidNotAdvance = 4105;
inline constexpr int ObjectsNoLongerShowRfid = 5509;
inline constexpr int PrinterReportedLabelProblems = 5510;
inline constexpr int LabelShrunkForPrinter = 5519;
inline constexpr int StoredPaperUnknownToPrinter = 5520;
inline constexpr int SheetPaperBecameCustom = 5521;
inline constexpr int RollPaperLostWithPrinter = 5522;
inline constexpr int DeleteConnectionQuestion = 6502;
inline constexpr int RemoveUnchosenFieldInUse = 6512;
inline constexpr int DeleteConnectionsQuestion = 6524;
inline constexpr int ConnectionInUseSkipQuestion = 6525;
inline constexpr int FunctionInUseSkipQuestion = 6526;
inline constexpr int UseRfidTagAgain = 6527;
inline constexpr int TurnOnRfidLog = 6530;
inline constexpr int PictureDrawingTooLarge = 7501;
inline constexpr int StockSetup = 7502;
inline constexpr int SettingsCaption = 7521;
// The first of four texts: the justifications 0 to 3, in order.
inline constexpr int JustificationNames = 7530;
// The first of six texts: the picture types 0 to 5, in order.
inline constexpr int PictureTypeNames = 7534;
inline constexpr int ObjectsSelected = 7572;
inline constexpr int Fixed = 7573;
inline constexpr int Variable = 7574;
// A format with the name of the contents provider that computes the variable.
inline constexpr int VariableFromProvider = 1370;
inline constexpr int Warning = 7576;
inline constexpr int Hidden = 7577;
inline constexpr int Text = 7611;
inline constexpr int Rectangle = 7612;
inline constexpr int PictureName = 7613;
inline constexpr int Barcode = 7614;
inline constexpr int OLE = 7617;
inline constexpr int Paragraph = 7619;
inline constexpr int RichText = 7622;
inline constexpr int Ellipse = 7623;
inline constexpr int ProgramCaption = 7827;
inline constexpr int PictureOnMemoryCardName = 7828;
inline constexpr int AboutClosingText = 7841;
inline constexpr int ValuePlaceholder = 7852;
inline constexpr int NotAvailable = 7891;
// The name of language n is the text LanguageNames + n.
inline constexpr int LanguageNames = 7899;
inline constexpr int PrinterSetup = 8001;
inline constexpr int Prompted = 8016;
inline constexpr int Clock = 8017;
inline constexpr int Stored = 8018;
inline constexpr int PrinterClock = 8019;
inline constexpr int FunctionOutputKind = 8020;
inline constexpr int DatabaseFieldKind = 8021;
inline constexpr int List = 8022;
inline constexpr int BoxCaption = 9048;
inline constexpr int Across = 9051;
inline constexpr int Down = 9052;
inline constexpr int Front = 9089;
// The kind of printer the status bar names after a printer that is not a label printer: one
// that writes PDF files, a queue of the print scheduler.
inline constexpr int PrinterKindPdfFile = 9090;
inline constexpr int PrinterKindQueue = 9091;
// The printer choice's text when the label's own printer is installed (printer set-up).
inline constexpr int ChooseLabelPrinter = 9088;
// The printer choice's text around the name of the printer the label asked for ("%s").
inline constexpr int SelectPrinterNamePattern = 9092;
inline constexpr int NoStock = 9093;
inline constexpr int LabelSize = 9096;
inline constexpr int Labels = 9097;
inline constexpr int Description = 9098;
inline constexpr int Author = 9099;
inline constexpr int TextDoesNotFitFormat = 9113;
inline constexpr int TypeRFIDText = 9114;
// The first of seven texts: the date roll-over types 0 to 6, in order (7 and 8 below).
inline constexpr int DateRolloverNames = 9115;
inline constexpr int AboutBuildWord = 9150;
inline constexpr int NewLanguageUsedNextStart = 9158;
inline constexpr int Group = 9182;
inline constexpr int HorizontalLinesCaption = 9188;
inline constexpr int VerticalLinesCaption = 9189;
inline constexpr int LineThicknessCaption = 9190;
inline constexpr int CornerRadiusCaption = 9191;
inline constexpr int ObjectLiesAcrossBandLimit = 9223;
inline constexpr int WeeklyRolloverName = 9229;
// The first of seven texts: the days of the weekly roll-over, in its order.
inline constexpr int WeekdayNames = 9230;
inline constexpr int DailyRolloverName = 9237;
inline constexpr int StoreRecallCannotPrintLabel = 9243;
inline constexpr int CurvedText = 9247;
inline constexpr int EmbeddedObjectCannotAttached = 10009;
inline constexpr int DatabaseNotConnected = 10014;
inline constexpr int DialogFontFace = 11000;
inline constexpr int ChosenPrinterNotInstalled = 11300;
inline constexpr int ValueDoesNotMatchFormat = 15003;
inline constexpr int ValueLengthWrong = 15004;
inline constexpr int ValueLongerVariableAllows = 15005;
inline constexpr int BarcodeContentsDoNotSuit = 15011;
inline constexpr int TextDoesNotFitParagraph = 15025;
inline constexpr int PrinterCannotPrintInverseObjects = 15027;
inline constexpr int FileNotOpened = 32504;
inline constexpr int FileNotFound = 32505;
inline constexpr int FolderNotFound = 32506;
inline constexpr int ValueNotValidVariable = 32521;
inline constexpr int HelpNotOpened = 32541;
inline constexpr int RfidDataFileNotRead = 32551;
inline constexpr int RfidDataFileNotWritten = 32552;
inline constexpr int PrintRunBrokenOff = 32742;
inline constexpr int NoMemoryForValues = 32761;
inline constexpr int ObjectNameTaken = 155101;
inline constexpr int LabelFileCannotBeOpened = 180123;

}  // namespace Msg
