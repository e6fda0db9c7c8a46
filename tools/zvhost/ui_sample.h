// The sample dialog of `zvhost ui-sample`: one window with every control
// class of the window manager, filled with items, made from the template in
// the program's resources (resources/zvhost.zrc).
//
// The program and the programs that show or drive the sample (tests, the
// benchmark, the fuzz target) each link the resource script into their own
// image; the functions take the module whose resources hold it (null: the
// program's own).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/winuser.h"

namespace zvhost {

// The template, menu and pictures of the sample in the resource script.
inline constexpr int kSampleDialogId = 100;

// Some items of the sample, for the tests that drive it.
enum SampleItem : int {
  kSamplePushButton = 1002,
  kSampleCheckBox = 1004,
  kSampleRadioOne = 1006,
  kSampleRadioTwo = 1007,
  kSampleName = 1017,
  kSampleCopies = 1021,
  kSampleCopiesUpDown = 1022,
  kSamplePaperSize = 1028,
  kSamplePaperSource = 1030,
  kSampleFonts = 1034,
  kSampleTab = 1035,
  kSampleTree = 1038,
  kSampleJobs = 1040,
  kSampleToolbar = 1057,
  kSampleStatusBar = 1058,
};

// The paper sizes of the drop-down list, in order.
const std::vector<std::u16string>& SamplePaperSizes();
// The number of copies the up-down starts with.
inline constexpr int kSampleCopiesStart = 2;

// The template's bytes from the module's RT_DIALOG resource, with
// WS_EX_LAYOUTRTL added for a right-to-left dialog. False, with the reason,
// when the module has no such resource.
bool SampleTemplate(HINSTANCE module, bool rtl, std::vector<uint8_t>* bytes, std::string* error);

// Makes the sample (modeless, shown) from template bytes, and fills its
// items; null, with the reason, when the dialog could not be made. Closing
// it (OK, Cancel, the close box, File > Exit) destroys it.
HWND CreateSampleDialog(HINSTANCE module, const void* bytes, size_t size, HWND owner = nullptr,
                        std::string* error = nullptr);
// The same from the module's template.
HWND CreateSampleDialog(HINSTANCE module, bool rtl, HWND owner = nullptr, std::string* error = nullptr);

// Shows what a picture of the sample shows beyond its items: the paper size
// list dropped down and a balloon tip at the tab control. Run the
// thread's messages first, so that the dialog has painted.
void ShowSamplePopups(HWND dialog);

// The dialog with its popups (the open list, the balloon) as an RGB PNG.
bool WriteSamplePng(HWND dialog, const std::filesystem::path& file, std::string* error);

}  // namespace zvhost
