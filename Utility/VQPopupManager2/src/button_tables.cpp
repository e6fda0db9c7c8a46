// The OK button of the list dialog: its text and font by the system locale.
#include "platform/version.h"
#include "popup_manager/popup_manager.h"

namespace vqpopup {
namespace {

bool TraditionalChinese(LCID locale) { return locale == 0x0404 || locale == 0x0C04 || locale == 0x1404; }

std::u16string EnglishFace() { return zv::version::IsVistaOrLater() ? u"Segoe UI" : u"Microsoft Sans Serif"; }

}  // namespace

std::u16string ButtonTextFor(LCID locale) {
  switch (locale & 0xFF) {
    case 0x01: return u"\u0645\u0648\u0627\u0641\u0642";
    case 0x03: return u"Accepta";
    case 0x04: return TraditionalChinese(locale) ? u"\u78BA\u5B9A" : u"\u786E\u5B9A";
    case 0x0A: return u"Aceptar";
    case 0x0D: return u"\u05D0\u05D9\u05E9\u05D5\u05E8";
    case 0x12: return u"\uD655\uC778";
    case 0x19: return u"\u041E\u041A";
    case 0x1E: return u"\u0E15\u0E01\u0E25\u0E07";
    default: return u"OK";
  }
}

ButtonFont ButtonFontFor(LCID locale) {
  switch (locale & 0xFF) {
    case 0x04:
      return TraditionalChinese(locale) ? ButtonFont{136, 9, u"PMingliu"} : ButtonFont{134, 9, u"Simsun"};
    case 0x11: return {128, 9, u"Ms UI Gothic"};
    case 0x12: return {129, 9, u"Gulim"};
    default: return {1, 8, EnglishFace()};
  }
}

}  // namespace vqpopup
