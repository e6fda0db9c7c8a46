// The installer's run: the command line, the single-instance gate, the
// install log, the .NET check and the order of the steps.
#pragma once

#include <string>

#include "platform/types.h"

inline constexpr char16_t kInstallLogName[] = u"XNRInstLogs.txt";

// Appends the line and CR LF to XNRInstLogs.txt in the current folder (a
// line that can't be written is let go).
void AppendInstallLog(const std::u16string& line);
// True when another copy runs (the gate closed; its message is logged).
bool ExitIfAlreadyRunning();
bool IsCurrentProcessRunning();
// True when the run acts ("ADDXNSERVICE" in the text after the program).
bool CheckParameters(const std::u16string& parameters);
double fCheckDotNetInstalled();
bool IsArm64Machine();

// One run: `parameters` is the command line's text after the program name,
// `commandLine` the whole line. Always 0.
int XnrInstMain(const std::u16string& parameters, LPCWSTR commandLine);

// The text after the program name of a whole command line.
std::u16string ParametersOf(const std::u16string& commandLine);
