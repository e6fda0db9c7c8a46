// The actions of `zvhost properties --actions FILE`: one a line, run on the
// active window of the sheet (the page, or a modal dialog while one is open)
// through the UI platform's test driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace zvhost {

enum class ActionVerb { kClick, kCheck, kSelect, kType, kSpin, kTick, kKey, kPrint, kPng, kOk, kCancel };

struct SheetAction {
  ActionVerb verb;
  int line = 0;         // 1-based line of the file
  int id = 0;           // control id (click, check, select, type, spin, print)
  long value = 0;       // check 0/1, select index, spin delta, tick item
  std::string text;     // type text, key name, png name
};

// Reads the lines: "#" starts a comment, blank lines are skipped. False with
// a message naming the line for an unknown verb or a bad argument.
bool ParseSheetActions(const std::string& text, std::vector<SheetAction>* actions, std::string* error);

// Runs one action on the active window below `sheet`. `ended` is set by ok
// and cancel of the sheet. False with a message naming the line when the
// control is not on the active window or the action cannot run.
struct ActionContext {
  HWND sheet = nullptr;
  std::optional<std::filesystem::path> pngDir;
  std::ostream* out = nullptr;
  bool ended = false;
  std::vector<std::filesystem::path> written;
};
bool RunSheetAction(const SheetAction& action, ActionContext* ctx, std::string* error);

// The control with the id below root: the visible one of several, else the
// first; null when there is none.
HWND FindSheetControl(HWND root, int id);

}  // namespace zvhost
