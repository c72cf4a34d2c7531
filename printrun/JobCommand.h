// The job-command language: one command to a line (job files, DDE-style requests, command texts
// of automation). ParseJobCommand cuts a line into its keyword and parameters and gives the
// record the executors act on; it carries nothing out, except TEXTQUALIFIER, which changes the
// quote character of SET values for every later line.
#pragma once

#include "printrun/PrintCounts.h"

#include <cstdint>
#include <string>

struct JobCommand {
  // The command code of the keyword, or 8 (not a command), 9 (SET value or IMPORTLABEL target
  // unreadable), 23 (SETDATABASE / SETTABLE without the text behind "=").
  int32_t Code = 8;
  std::string Text1, Text2, Text3;
  std::u16string WideValue;  // SET's value
  int32_t Quantity = 0, Skip = 0, Copies = 1, LabelSets = 1;
  // The quantity token was neither a number nor UNLIMITED nor VARIABLE (Quantity reads 0): the
  // executors refuse it rather than print nothing and answer success.
  bool QuantityUnreadable = false;
  // The quantity was one of the words UNLIMITED (-1) or VARIABLE (-2). A number written below 1,
  // -1 and -2 among them, is out of range: only the words print until stopped or by a variable.
  bool QuantityIsWord = false;
  // A number of PRINT or SESSIONPRINT did not fit in 32 bits (it reads as the nearest end): the
  // executors refuse it rather than print a count nobody asked for.
  bool CountTooLarge = false;
  int32_t Number1 = 0, Number2 = 0;
  uint8_t Flag = 0;
};

// The codes of the keywords.
enum JobCode : int32_t {
  JobCmdLabel = 1,
  JobCmdSet = 2,
  JobCmdPrint = 3,
  JobCmdQuit = 4,
  JobCmdReturn = 5,
  JobCmdPort = 6,
  JobCmdFileClose = 7,
  JobCmdSyntaxError = 8,
  JobCmdBadSetValue = 9,
  JobCmdMessageBox = 10,
  JobCmdDeleteFile = 11,
  JobCmdCreateFile = 12,
  JobCmdLogin = 13,
  JobCmdOemToAnsi = 14,
  JobCmdPrinter = 15,
  JobCmdPrintJobName = 16,
  JobCmdSessionStart = 17,
  JobCmdSessionPrint = 18,
  JobCmdSessionEnd = 19,
  JobCmdImportLabel = 20,
  JobCmdSetDatabase = 21,
  JobCmdSetTable = 22,
  JobCmdMissingTableName = 23,
  JobCmdSetPrintParam = 24,
  JobCmdTextQualifier = 25,
  JobCmdExportLabel = 26,
  JobCmdUserName = 27,
  JobCmdWorkstation = 28,
  JobCmdParentPrintJobId = 29,
  JobCmdIgnoreError = 30,
  JobCmdClearVariableValues = 31,
};

// The counts of a PRINT or SESSIONPRINT line.
inline TPrintCounts JobPrintCounts(const JobCommand& cmd) {
  return TPrintCounts{cmd.Quantity, cmd.QuantityIsWord, cmd.Skip, cmd.Copies, cmd.LabelSets, cmd.CountTooLarge};
}

// Lines are looked at up to this many characters.
inline constexpr int kJobLineLimit = 4300;

// Parses one line. Every problem is an error code in the record. A line is no command (8) when it
// holds a NUL character (a file name cut at it would name another file), or when text is left
// behind the last parameter a command with parameters takes (a line that lost its line end, or a
// slip, would otherwise run with part of what was written). Commands without parameters ignore
// the rest of their line.
JobCommand ParseJobCommand(const std::u16string& line);

// Reads the token that starts at `start` (after white space) into `out`, which may hold at most
// bufferSize - 1 characters. quote: the quote character, or -1 for none. Answers the position
// behind the token, -1 when only white space is left, -2 when the token does not fit.
int NextJobToken(const std::u16string& line, int start, std::u16string& out, int bufferSize, bool escapes,
                 int quote = '"');

// The quote character of SET values: the double quote until a TEXTQUALIFIER line changes it.
// Shared by every source of commands for the life of the process.
extern uint8_t JobTextQualifier;
