// `zvhost profiles`: a printer's stored printing profiles through the
// driver's profile store: list them, add one made of the printer's default
// settings, export them into a ".zvp" file, import them from one, make one
// the printer's default, and list the profile files of a folder; and
// through the profile module: restore one, show the Profile page, save the
// current settings as a new profile.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "host_text.h"
#include "sheet_actions.h"
#include "ui_sample.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "platform/msgbox.h"
#include "platform/threads.h"
#include "platform/ui_test.h"
#include "platform/winuser.h"
#include "platform/devmode.h"
#include "platform/spooler.h"
#include "platform/strings.h"
#include "framework/ctrlset_collection_api.h"
#include "framework/module_entry.h"
#include "framework/pdmain.h"
#include "framework/printer_data.h"
#include "framework/profile_api.h"
#include "platform/commctrl.h"
#include "platform/commctrl_listview.h"
#include "platform/loader.h"
#include "platform/window.h"
#include "profile/control_set_profil.h"
#include "profile/display_profile.h"
#include "profiles/jtprofzvp.h"

namespace zvhost {

// The printer's default DEVMODE as the driver gives it, or its stored one.
std::vector<BYTE> DefaultDevMode(const std::u16string& printer) {
  // The handle opened here serves both driver calls and is closed before the result is checked. A
  // printer that cannot be opened gives an empty vector, which the callers treat as having no
  // default settings.
  HANDLE h = nullptr;
  std::vector<BYTE> out;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return out;
  // DocumentPropertiesW takes the device name through a non-const pointer, so it gets a writable
  // copy and the caller's string stays untouched.
  std::u16string device = printer;
  // With no output buffer and mode 0 the driver answers with the size its DEVMODE needs, private
  // part included. The buffer has to be sized from this answer, since that part differs from
  // driver to driver.
  const LONG cb = DocumentPropertiesW(nullptr, h, device.data(), nullptr, nullptr, 0);
  if (cb > 0) {
    out.assign(static_cast<size_t>(cb), 0);
    if (DocumentPropertiesW(nullptr, h, device.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                            DM_OUT_BUFFER) < 0)
      out.clear();
  }
  ClosePrinter(h);
  // A failed size query, a failed fill and a DEVMODE that does not pass the check all end as the
  // same empty vector. Callers therefore test empty() and need no separate error code.
  if (!zv::profiles::IsWholeDevMode(reinterpret_cast<const DEVMODEW*>(out.data()), static_cast<DWORD>(out.size())))
    out.clear();
  return out;
}

namespace {

// Reads one value in two steps, first its size and then its bytes. A missing value, a value of
// zero bytes and a failed read all give an empty vector, so a caller cannot tell them apart.
std::vector<BYTE> PrinterValue(const std::u16string& printer, const char* name) {
  HANDLE h = nullptr;
  std::vector<BYTE> out;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return out;
  DWORD type = 0, cb = 0;
  const DWORD rc = GetPrinterDataA(h, name, &type, nullptr, 0, &cb);
  // Asking with no buffer normally answers ERROR_MORE_DATA together with the size, so that code is
  // the expected case here and not a failure.
  if ((rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) && cb) {
    out.resize(cb);
    // If the value no longer fits the size just asked for, this read fails and the buffer is
    // dropped, so half-filled data is not returned.
    if (GetPrinterDataA(h, name, &type, out.data(), cb, &cb) != ERROR_SUCCESS) out.clear();
  }
  ClosePrinter(h);
  return out;
}

// Profile names live in 32-byte fields with a closing zero. A name of 31 bytes fits and one of 32
// does not. The limit counts bytes, so accented UTF-8 characters use up more than one.
bool FitsName(const std::string& name) { return !name.empty() && name.size() < 32; }

int List(JTPROFZVP& store, const std::string& printer, std::ostream& out) {
  ProfileTableRecord records[kMaxProfiles] = {};
  // Goes in as the room in records and comes back as the number of profiles read. A table that
  // cannot be read and an empty one both print "none" and count as success.
  INT n = kMaxProfiles;
  if (!store.ReadProfileTable(records, &n) || n == 0) {
    out << "Profiles of " << ShownName(printer) << ": none.\n";
    return kExitOk;
  }
  out << "Profiles of " << ShownName(printer) << ": " << n << "\n";
  for (INT i = 0; i < n; ++i) {
    const ProfileTableRecord& r = records[i];
    out << "  " << static_cast<INT>(r.nRegNum) << "  " << EscapedText(r.szName);
    if (r.szDescription[0]) out << "  (" << EscapedText(r.szDescription) << ")";
    // Fresh buffers for each profile, so names and sizes of the previous one cannot show through
    // when this one has fewer values.
    char names[100][32] = {};
    DWORD sizes[100] = {};
    const INT nValues = store.GetProfileValueNames(nullptr, r.nRegNum, names, sizes);
    out << "\n      values:";
    if (nValues == 0) out << " none";
    // The separator is chosen by position: two values A of 10 bytes and B of 4 print as " A (10
    // bytes), B (4 bytes)".
    for (INT v = 0; v < nValues; ++v) out << (v ? ", " : " ") << EscapedText(names[v]) << " (" << sizes[v] << " bytes)";
    out << "\n";
  }
  return kExitOk;
}

// Stores the profile's values first and its table record last, so a profile is listed once its
// settings are there. Every check on name, description and free space comes before the first
// write.
int Add(JTPROFZVP& store, const std::u16string& wide, const std::vector<std::string>& args, std::ostream& out,
        std::ostream& err) {
  // The name is args[3], so 4 arguments mean a name alone and 5 a name with a description. A
  // description of several words has to arrive as one argument.
  if (args.size() < 4 || args.size() > 5) return UsageError(err, "profiles ... add needs a name and may take a description.");
  const std::string& name = args[3];
  const std::string description = args.size() == 5 ? args[4] : "";
  if (!FitsName(name) || description.size() >= 512)
    return UsageError(err, "a profile name has 1 to 31 bytes, a description at most 511.");
  // Index 0 means that no stored profile has this name. The factory default is not found by that
  // lookup either, so its reserved name is compared separately.
  if (store.FindProfileIndex(name.c_str()) != 0 || name == kFactoryDefaultProfileName) {
    err << "zvhost: the printer already has a profile " << EscapedText(name) << ".\n";
    return kExitFailed;
  }
  // A full table shows as an index above kMaxProfileIndex, so the result must be tested before it
  // is used to store anything.
  const INT index = store.FindFreeProfileIndex();
  if (index > kMaxProfileIndex) {
    err << "zvhost: the printer holds 25 profiles; remove one first.\n";
    return kExitFailed;
  }
  const std::vector<BYTE> devMode = DefaultDevMode(wide);
  if (devMode.empty()) {
    err << "zvhost: the printer's default settings could not be read.\n";
    return kExitFailed;
  }
  store.SetProfileValue(name.c_str(), index, kProfileDevModeValue, devMode.data(), static_cast<DWORD>(devMode.size()),
                        REG_BINARY);
  // The write above is judged by asking for the stored value's size again. For a DEVMODE of 1220
  // bytes anything but 1220 here ends the command before a table record is made.
  if (store.GetProfileValue(name.c_str(), index, kProfileDevModeValue, nullptr, nullptr, nullptr) != devMode.size()) {
    err << "zvhost: the profile's settings could not be stored.\n";
    return kExitFailed;
  }
  // The printer's Setup value is optional: when it is absent or empty the profile is added without
  // one.
  const std::vector<BYTE> setup = PrinterValue(wide, "Setup");
  if (!setup.empty())
    store.SetProfileValue(name.c_str(), index, kProfileSetupValue, setup.data(), static_cast<DWORD>(setup.size()),
                          REG_BINARY);
  if (!store.AddProfileRecord(name.c_str(), description.c_str(), 0, 0, index)) {
    // The values were written under this index before the record failed, so they are taken out
    // again. Otherwise they would stay behind without a profile that lists them.
    store.DeleteProfileData(name.c_str(), index);
    err << "zvhost: the profile could not be added to the printer's table.\n";
    return kExitFailed;
  }
  out << "Added profile " << EscapedText(name) << " (index " << index << ").\n";
  return kExitOk;
}

int Export(JTPROFZVP& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 5) return UsageError(err, "profiles ... export needs a file and at least one profile name.");
  char table[kMaxProfiles][32] = {};
  // The printer's names are fetched once and each requested name is compared with them exactly,
  // upper and lower case being different.
  const INT n = store.GetProfileList(table, nullptr);
  std::vector<std::string> names(args.begin() + 4, args.end());
  // All names are checked before the file is opened for writing, so one mistyped name ends the
  // command without touching the target file.
  for (const auto& name : names) {
    bool bFound = false;
    for (INT i = 0; i < n; ++i) bFound = bFound || name == table[i];
    if (!bFound) {
      err << "zvhost: the printer has no profile " << EscapedText(name) << ".\n";
      return kExitFailed;
    }
  }
  if (!store.OpenProfileFile(args[3].c_str(), 5)) {
    err << "zvhost: " << EscapedText(args[3]) << " could not be written.\n";
    return kExitFailed;
  }
  for (const auto& name : names) {
    if (store.ExportProfile(name.c_str()) != 0) {
      // The file is closed on this early return too, as the store keeps it open between
      // OpenProfileFile and CloseProfileFile.
      store.CloseProfileFile();
      err << "zvhost: the printer's default settings could not be read.\n";
      return kExitFailed;
    }
  }
  // The count has to be taken from the header while the file is still open. It tells how many
  // profiles really went in: 3 names and a count of 2 report 1 that could not be written.
  const INT written = store.FileHeader().nCount;
  store.CloseProfileFile();
  if (written != static_cast<INT>(names.size())) {
    err << "zvhost: " << (names.size() - static_cast<size_t>(written)) << " of the profiles could not be written.\n";
    return kExitFailed;
  }
  out << "Exported " << written << (written == 1 ? " profile" : " profiles") << " to " << EscapedText(args[3]) << ".\n";
  return kExitOk;
}

// Reads the file's own list of names first, to reject a foreign or empty file and to supply the
// names when none were given, then lets the store import by path.
int Import(JTPROFZVP& store, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 4) return UsageError(err, "profiles ... import needs a file.");
  INT mode = 0;
  std::vector<std::string> names;
  for (size_t i = 4; i < args.size(); ++i) {
    // The switch may stand anywhere after the file name. Every other argument is taken as a
    // profile name.
    if (args[i] == "--factory")
      mode = 1;
    else
      names.push_back(args[i]);
  }
  if (!store.OpenProfileFile(args[3].c_str(), 2)) {
    err << "zvhost: " << EscapedText(args[3]) << " could not be opened.\n";
    return kExitFailed;
  }
  // Called without buffers it gives just the count, which sizes the array for the second call.
  // Zero or less covers both a file of another kind and one without profiles.
  const INT n = store.ReadProfileFileIndex(nullptr, nullptr);
  if (n <= 0) {
    store.CloseProfileFile();
    err << "zvhost: " << EscapedText(args[3]) << " is not a profile file or holds no profiles.\n";
    return kExitFailed;
  }
  std::vector<char[32]> inFile(static_cast<size_t>(n));
  store.ReadProfileFileIndex(inFile.data(), nullptr);
  // The names are copied out by now, and ImportProfiles below is given the path again, so this
  // opening of the file ends here.
  store.CloseProfileFile();
  // No names means all profiles of the file. A name that occurs twice is taken once: A, B, A
  // becomes A, B, and the final count is measured against 2.
  if (names.empty()) {
    for (const auto& name : inFile) {
      if (std::find(names.begin(), names.end(), std::string(name)) == names.end()) names.emplace_back(name);
    }
  }
  std::vector<char[32]> wanted(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    // Names typed by the user and names from the file pass the same test. It must come before the
    // copy below, which trusts the length to be under 32.
    if (!FitsName(names[i])) return UsageError(err, "a profile name has 1 to 31 bytes.");
    // The field is cleared first so that the copied bytes, 31 at most, are followed by a zero.
    std::memset(wanted[i], 0, 32);
    std::memcpy(wanted[i], names[i].c_str(), names[i].size());
  }
  std::vector<std::string> skipped;
  const INT imported = store.ImportProfiles(args[3].c_str(), wanted.data(), static_cast<INT>(wanted.size()), mode,
                                            &skipped);
  // The reasons for skipped profiles go to the normal output ahead of the total, so they can be
  // read together with a count such as "Imported 2 of 3".
  for (const auto& line : skipped) out << "  skipped: " << EscapedText(line) << "\n";
  out << "Imported " << imported << " of " << names.size() << (names.size() == 1 ? " profile" : " profiles")
      << (mode == 1 ? " into the factory default" : "") << ".\n";
  // A partial import counts as failed for the exit code, although the profiles that did go in
  // remain imported.
  return imported == static_cast<INT>(names.size()) ? kExitOk : kExitFailed;
}

}  // namespace

namespace {

// The profile module bound to a printer as the panel binds it: the module
// loaded from the driver folder, printer data on the printer's default
// settings and the module's collection made for it.
struct ModuleSession {
  // Null until opened, for this handle and the module alike. The destructor uses that to release
  // just what Open had obtained when it stopped halfway.
  HANDLE h = nullptr;
  HMODULE hModule = nullptr;
  // The collection in owner is bound to this object by address. It must therefore outlive owner,
  // which the destructor ensures by resetting owner first.
  CPrinterData pd;
  std::unique_ptr<CApiCtrlSetCollection> owner;
  ModuleSession() = default;
  // Copying is ruled out because two sessions would close the same printer handle and free the
  // same module.
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;
  ~ModuleSession() {
    // The collection was made by the loaded module and its code lives there. It has to go before
    // FreeLibrary, or its destructor would run in unloaded memory.
    owner.reset();
    if (hModule) FreeLibrary(hModule);
    if (h) ClosePrinter(h);
  }
  template <typename T>
  T Export(const char* name) const {
    // Gives null for an export the module lacks. The callers invoke the result directly, which
    // holds because Open has already checked the names they use.
    return reinterpret_cast<T>(GetProcAddress(hModule, name));
  }
  // Takes the steps in the order they depend on each other: printer, module, exports, printer
  // data, collection. On false a message has been written and the destructor cleans up, so callers
  // simply return.
  bool Open(const std::u16string& wide, const std::string& printer, std::ostream& err) {
    // Full access is asked for because StoreCurrent later writes the printer's defaults through
    // this same handle. Read access would let the session open and then fail at the save.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(wide.c_str(), &h, &all)) {
      h = nullptr;
      err << "zvhost: cannot open " << ShownName(printer) << " to change its defaults.\n";
      return false;
    }
    const std::u16string path = zv::spooler::DriverDirectory() + u"\\VQPF84RE.DLL";
    hModule = LoadLibraryW(path.c_str());
    if (!hModule) {
      err << "zvhost: cannot load " << zv::Utf16ToUtf8(path) << " (" << zv::loader::LastLoadError() << ").\n";
      return false;
    }
    auto getClass = Export<PFN_PROFILE_GET_CLASS>("GetClass");
    // All exports used by restore, run and save-as are checked together, so a module that lacks
    // one is refused before any of them has changed something.
    if (!getClass || !Export<PFN_RESTORE_PROFILE_PRINTER_REG>("RestoreProfilePrinterReg") ||
        !Export<PFN_RESTORE_DEVMODE_FROM_PROFILE>("RestoreDevModeFromProfile") ||
        !Export<PFN_RUN_PROFILE>("RunProfile") || !Export<PFN_RUN_SAVE_AS_PROFILE>("RunSaveAsProfile")) {
      err << "zvhost: " << zv::Utf16ToUtf8(path) << " lacks the profile exports.\n";
      return false;
    }
    // The session starts from the printer's present defaults. A later save thus writes those
    // settings with what the module changed in them.
    const std::vector<BYTE> current = DefaultDevMode(wide);
    if (current.empty() || !pd.Setup(h, wide.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) ||
        !pd.LoadModelData() || !pd.SetCurrentDevMode(reinterpret_cast<const DEVMODEW*>(current.data())) ||
        !pd.GetMainPrivateData()) {
      err << "zvhost: the printer's default settings could not be read.\n";
      return false;
    }
    owner.reset(static_cast<CApiCtrlSetCollection*>(getClass("CControlSetProfil", 14)));
    // Without this binding the collection has no printer to work on, so a refusal ends the session
    // like a missing collection does.
    if (!owner || !owner->SetPrinterData(&pd)) {
      err << "zvhost: the profile module made no collection for the printer.\n";
      return false;
    }
    return true;
  }
  // What an applied profile changes: the public part of the current
  // DEVMODE and the current profile's name.
  std::vector<BYTE> Applied() {
    // Read afresh on each call, because the module may have replaced the current DEVMODE since the
    // last one. RunPage compares a copy from before the page with one from after it.
    const DEVMODEW* p = pd.GetDevModeW();
    const auto* pMain = reinterpret_cast<const PDMAIN*>(pd.GetMainPrivateData());
    if (!p || !pMain) return {};
    std::vector<BYTE> v(reinterpret_cast<const BYTE*>(p), reinterpret_cast<const BYTE*>(p) + p->dmSize);
    v.insert(v.end(), pMain->szProfileName, pMain->szProfileName + sizeof(pMain->szProfileName));
    return v;
  }
  // The current settings of the printer data.
  std::vector<BYTE> Current() {
    const DEVMODEW* p = pd.GetDevModeW();
    if (!p) return {};
    // The private part follows the public one directly, so both sizes are added: a dmSize of 220
    // and a dmDriverExtra of 1000 copy 1220 bytes. Leaving out the second would lose the driver's
    // own settings.
    return std::vector<BYTE>(reinterpret_cast<const BYTE*>(p),
                             reinterpret_cast<const BYTE*>(p) + p->dmSize + p->dmDriverExtra);
  }
  // The current settings become the printer's defaults.
  bool StoreCurrent(const std::string& printer, std::ostream& err) {
    // A copy is handed over, since StoreDefaultDevMode takes a writable pointer and the printer
    // data keeps its own DEVMODE.
    std::vector<BYTE> result = Current();
    if (result.empty() || !StoreDefaultDevMode(h, reinterpret_cast<DEVMODEW*>(result.data()))) {
      err << "zvhost: the settings could not be saved as the defaults of " << ShownName(printer) << ".\n";
      return false;
    }
    return true;
  }
};

}  // namespace

// A profile restored as the Quick Print page's Apply restores it: the
// profile module's exports, given a collection made for the printer, put
// the profile's printer values back and make its DEVMODE the current one,
// which becomes the printer's default.
int Restore(JTPROFZVP& store, const std::u16string& wide, const std::string& printer,
            const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 4) return UsageError(err, "profiles ... restore needs a profile name.");
  const std::string& name = args[3];
  // The factory default has no index of its own in the table and is let through by name. Any other
  // name with index 0 is unknown.
  if (store.FindProfileIndex(name.c_str()) == 0 && name != kFactoryDefaultProfileName) {
    err << "zvhost: the printer has no profile " << EscapedText(name) << ".\n";
    return kExitFailed;
  }
  // Declared before the first module call and released on every return below, so the error paths
  // need no cleanup of their own.
  ModuleSession session;
  if (!session.Open(wide, printer, err)) return kExitFailed;
  session.Export<PFN_RESTORE_PROFILE_PRINTER_REG>("RestoreProfilePrinterReg")(session.owner.get(), HKEY_LOCAL_MACHINE,
                                                                              name.c_str());
  session.Export<PFN_RESTORE_DEVMODE_FROM_PROFILE>("RestoreDevModeFromProfile")(session.owner.get(),
                                                                                HKEY_LOCAL_MACHINE, name.c_str());
  if (!session.pd.GetDevModeW()) {
    err << "zvhost: the profile gave no settings.\n";
    return kExitFailed;
  }
  // Up to here the profile's DEVMODE is current just in this session's printer data. This call
  // makes it the printer's default.
  if (!session.StoreCurrent(printer, err)) return kExitFailed;
  out << "Restored profile " << EscapedText(name) << " as the defaults of " << ShownName(printer) << ".\n";
  return kExitOk;
}

namespace {

// The actions of `run` and `save-as` on the module's modal windows: each
// window that becomes active for the first time gets the next actions, run
// from its own modal loop; the run ends (Cancel) when they are done.
struct ModalRun {
  std::vector<SheetAction> actions;
  // Index of the action to run next. It is shared by nested message loops, so an action is taken
  // once even when several steps are waiting.
  size_t next = 0;
  ActionContext context;
  // Set while the opening picture is still to be taken and emptied when it is, which also marks it
  // as done.
  std::optional<std::filesystem::path> firstPicture;
  std::string pictureName;
  // An unshown window that receives the steps. Posting to it lets whichever modal loop is running
  // at the time carry the actions on.
  HWND helper = nullptr;
  HHOOK hook = nullptr;
  HWND first = nullptr;
  // Windows that have already had their step. Activating one again, as when a dialog above it
  // closes, posts no second one.
  std::set<HWND> seen;
  std::string error;
};
// The hook and the window procedure have no parameter for the run, so they find it here. It is set
// for the length of one RunModal call, and runs cannot overlap.
ModalRun* g_modal = nullptr;
// Handled by the helper window's own procedure, so the number needs to be unique for that window
// and not across the program.
constexpr UINT kModalStep = WM_APP + 61;

LRESULT ModalHook(int code, WPARAM w, LPARAM l) {
  if (g_modal && code == HCBT_ACTIVATE) {
    HWND h = reinterpret_cast<HWND>(w);
    if (h != g_modal->helper && !g_modal->seen.count(h)) {
      g_modal->seen.insert(h);
      // The first window activated is the module's main dialog. The actions address it as their
      // sheet, and closing it ends the run.
      if (!g_modal->first) {
        g_modal->first = h;
        g_modal->context.sheet = h;
      }
      // The step is posted and not run here, because the window is still being activated inside
      // this hook. It is handled once the window's own loop takes messages.
      PostMessageW(g_modal->helper, kModalStep, 0, 0);
    }
  }
  return CallNextHookEx(g_modal ? g_modal->hook : nullptr, code, w, l);
}

LRESULT ModalHelperProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg != kModalStep || !g_modal) return DefWindowProcW(h, msg, w, l);
  ModalRun& run = *g_modal;
  // A step can still be waiting when the first window has closed or the run has ended, and is
  // dropped then.
  if (!run.first || !IsWindow(run.first) || run.context.ended) return 0;
  if (run.firstPicture) {
    // The first window as it opened.
    const std::filesystem::path file = *run.firstPicture / run.pictureName;
    // Emptied before the messages are pumped: a further step handled during the pumping would
    // otherwise take the picture again.
    run.firstPicture.reset();
    zv::ui::PumpUntilIdle();
    std::string why;
    if (!WriteSamplePng(run.first, file, &why))
      run.error = file.string() + ": " + why;
    else
      run.context.written.push_back(file);
  }
  // A failed action ends the run the same way as a finished list, so no dialog stays open and the
  // module's call can return.
  if (!run.error.empty() || run.next >= run.actions.size()) {
    // Done: what is still open is cancelled, innermost first.
    HWND active = zv::ui::Active();
    // The active window is the target if this run has seen it, else the first one. With dialog B
    // open over A, one step cancels B and the next cancels A.
    HWND target = active && IsWindow(active) && run.seen.count(active) ? active : run.first;
    run.context.ended = target == run.first;
    PostMessageW(target, WM_COMMAND, IDCANCEL, 0);
    // Closing an upper dialog does not end the run, so another step is needed for the window below
    // it.
    if (target != run.first) PostMessageW(g_modal->helper, kModalStep, 0, 0);
    return 0;
  }
  // The action is copied and the index moved on before it runs. If action 0 opens a modal dialog,
  // its loop runs inside RunSheetAction, and the step handled there must find action 1.
  const SheetAction action = run.actions[run.next++];
  std::string why;
  if (!RunSheetAction(action, &run.context, &why)) run.error = why;
  // The run may have ended inside a nested loop while the action was running, so its state is
  // looked at again before another step is posted.
  if (g_modal && !run.context.ended) PostMessageW(g_modal->helper, kModalStep, 0, 0);
  return 0;
}

// Runs the module's call with the actions; false with the message on a
// failed action.
template <typename Call>
bool RunModal(const std::vector<SheetAction>& actions, const std::optional<std::filesystem::path>& png,
              const std::string& pictureName, std::ostream& out, Call call, std::string* error) {
  // Lives on this stack frame while g_modal points to it, so the pointer must be cleared before
  // the function returns.
  ModalRun run;
  run.actions = actions;
  run.context.out = &out;
  run.context.pngDir = png;
  if (png) {
    std::error_code ec;
    std::filesystem::create_directories(*png, ec);
    run.firstPicture = png;
    run.pictureName = pictureName;
  }
  g_modal = &run;
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ModalHelperProc;
  wc.lpszClassName = u"ZvProfileModalHelper";
  RegisterClassW(&wc);
  run.helper = CreateWindowExW(0, u"ZvProfileModalHelper", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                               nullptr);
  // Limited to this thread, where the module opens its windows. Hook and helper have to exist
  // before the call, as the call blocks until its dialog has closed.
  run.hook = SetWindowsHookExW(WH_CBT, &ModalHook, nullptr, GetCurrentThreadId());
  call();
  // The hook goes first so that it cannot post to a destroyed helper. The pointer is cleared
  // before the last pumping, and anything still handled there finds no run.
  if (run.hook) UnhookWindowsHookEx(run.hook);
  if (run.helper) DestroyWindow(run.helper);
  g_modal = nullptr;
  zv::ui::PumpUntilIdle();
  // Pictures already written are listed even when a later action failed.
  for (const auto& file : run.context.written) out << "Picture: " << file.string() << "\n";
  // A module call that returns without having activated a window is reported as an error, even
  // with no actions given.
  if (!run.first) {
    *error = "no window was shown.";
    return false;
  }
  *error = run.error;
  return run.error.empty();
}

// The options of run and save-as.
bool ReadModalOptions(const std::vector<std::string>& args, bool allowPng, std::vector<SheetAction>* actions,
                      std::optional<std::filesystem::path>* png, std::string* error) {
  // Options start after the command, the printer and the action word. An option whose value is
  // missing or empty falls through to the last branch and is reported as unknown.
  for (size_t i = 3; i < args.size(); ++i) {
    if (allowPng && args[i] == "--png" && i + 1 < args.size() && !args[i + 1].empty()) {
      *png = std::filesystem::path(args[++i]);
    } else if (args[i] == "--actions" && i + 1 < args.size() && !args[i + 1].empty()) {
      // Opened in binary mode, so the parser gets the file's bytes unchanged, line ends included.
      std::ifstream in(args[++i], std::ios::binary);
      if (!in) {
        *error = "cannot read the actions file " + args[i] + ".";
        return false;
      }
      std::ostringstream text;
      text << in.rdbuf();
      std::string why;
      if (!ParseSheetActions(text.str(), actions, &why)) {
        *error = args[i] + ", " + why;
        return false;
      }
    } else {
      *error = "profiles ... " + args[2] + " does not know '" + args[i] + "'.";
      return false;
    }
  }
  return true;
}

}  // namespace

// The Profile page as the panel's profile button shows it: the module's
// RunProfile export with a collection made for the printer, the page as its
// modal dialog. What the page's OK applied becomes the printer's default.
int RunPage(const std::u16string& wide, const std::string& printer, const std::vector<std::string>& args,
            std::ostream& out, std::ostream& err) {
  std::vector<SheetAction> actions;
  std::optional<std::filesystem::path> png;
  std::string error;
  // The options and the actions file are read before the printer or the module is opened, so a
  // mistake in them changes nothing.
  if (!ReadModalOptions(args, true, &actions, &png, &error)) return UsageError(err, error);
  ModuleSession session;
  if (!session.Open(wide, printer, err)) return kExitFailed;
  // Has to be taken after Open and before the page runs, as it is what the result is measured
  // against.
  const std::vector<BYTE> before = session.Applied();
  auto run = session.Export<PFN_RUN_PROFILE>("RunProfile");
  std::optional<zv::clock::ScopedManualClock> still;
  // Put on the manual clock after the session is open and kept until the function returns, so the
  // page runs without real waiting.
  still.emplace();
  const bool ok = RunModal(actions, png, "profile-page.png", out,
                           [&] { run(nullptr, session.owner.get(), session.hModule, nullptr); }, &error);
  // A failed action returns before the comparison, so what the page may have applied in this
  // session is not stored as the default.
  if (!ok) {
    err << "zvhost: " << error << "\n";
    return kExitUsage;
  }
  if (session.Applied() != before) {
    if (!session.StoreCurrent(printer, err)) return kExitFailed;
    out << "The Profile page of " << ShownName(printer) << " applied a profile; it is the printer's default.\n";
  } else {
    out << "The Profile page of " << ShownName(printer) << " was closed; the settings stay as they were.\n";
  }
  return kExitOk;
}

// The current settings saved as a new profile, as the panel's save-as
// button saves them: the add dialog takes the name.
int SaveAs(const std::u16string& wide, const std::string& printer, const std::vector<std::string>& args,
           std::ostream& out, std::ostream& err) {
  std::vector<SheetAction> actions;
  std::optional<std::filesystem::path> png;
  std::string error;
  // Pictures are not offered here, so png stays empty and the empty picture name passed below is
  // not used.
  if (!ReadModalOptions(args, false, &actions, &png, &error)) return UsageError(err, error);
  ModuleSession session;
  if (!session.Open(wide, printer, err)) return kExitFailed;
  auto saveAs = session.Export<PFN_RUN_SAVE_AS_PROFILE>("RunSaveAsProfile");
  std::optional<zv::clock::ScopedManualClock> still;
  still.emplace();
  // Set by the call inside RunModal and zero until then, so a save is recognised even when the
  // actions around it failed.
  INT stored = 0;
  const bool ok = RunModal(actions, png, "", out,
                           [&] { stored = saveAs(nullptr, session.owner.get(), session.hModule); }, &error);
  // An action error counts when nothing was saved. If the profile was stored and a later action
  // failed, the command still reports the save.
  if (!ok && stored == 0) {
    err << "zvhost: " << error << "\n";
    return kExitUsage;
  }
  // The dialog ran without error but stored nothing, as after its Cancel. The exit code says
  // failed, so a script can tell it from a save.
  if (stored == 0) {
    out << "No profile was saved.\n";
    return kExitFailed;
  }
  out << "The current settings of " << ShownName(printer) << " were saved as a new profile.\n";
  return kExitOk;
}

// The rows the Profile page's settings viewer lists for a stored profile,
// one "label<TAB>value" line each.
int Show(JTPROFZVP& store, const std::u16string& wide, const std::string& printer,
         const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 4) return UsageError(err, "profiles ... show needs a profile name.");
  const std::string& name = args[3];
  char names[kMaxProfiles][32] = {};
  char descriptions[kMaxProfiles][512] = {};
  // Names and descriptions come back at matching positions, so the one index found below serves
  // both arrays.
  const INT n = store.GetProfileList(names, descriptions);
  INT found = -1;
  for (INT i = 0; i < n && i < kMaxProfiles; ++i)
    if (name == names[i]) found = i;
  if (found < 0) {
    err << "zvhost: the printer has no profile " << EscapedText(name) << ".\n";
    return kExitFailed;
  }
  // The viewer is told which profile to show by number, and the factory default goes by 0.
  const INT number = name == kFactoryDefaultProfileName ? 0 : store.FindProfileIndex(name.c_str());
  HANDLE h = nullptr;
  if (!OpenPrinterW(wide.c_str(), &h, nullptr)) {
    err << "zvhost: cannot open " << ShownName(printer) << ".\n";
    return kExitFailed;
  }
  // Closes the printer on every return below. Being declared before the printer data, the
  // collection and the viewer, it is destroyed after them, so the handle stays open while they
  // exist.
  struct Closer {
    HANDLE h;
    ~Closer() { ClosePrinter(h); }
  } closer{h};
  CPrinterData pd;
  const std::vector<BYTE> current = DefaultDevMode(wide);
  if (current.empty() || !pd.Setup(h, wide.c_str(), CPrinterData::kPlatformX64, true, true, nullptr, false) ||
      !pd.LoadModelData() || !pd.SetCurrentDevMode(reinterpret_cast<const DEVMODEW*>(current.data())) ||
      !pd.GetMainPrivateData()) {
    err << "zvhost: the printer's default settings could not be read.\n";
    return kExitFailed;
  }
  // Made directly in this program, without loading the module as ModuleSession does. It is
  // declared after pd, which it is bound to, and so is destroyed first.
  CControlSetProfil owner(nullptr);
  if (!owner.SetPrinterData(&pd)) {
    err << "zvhost: the profile collection could not be bound to the printer.\n";
    return kExitFailed;
  }
  // The list view class must be registered before a window of it can be created.
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  // Made without WS_VISIBLE: the viewer needs a real list to fill, but nothing appears on the
  // screen.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  if (!list) {
    err << "zvhost: the settings list could not be made.\n";
    return kExitFailed;
  }
  CDisplayProfile viewer;
  // The viewer is bound to its collection and list first, then gets its columns, and is filled
  // last.
  viewer.Initialize(&owner, list);
  viewer.InsertColumns(list);
  // The page's duplex-row flag: one profile selected, and it is number 0.
  viewer.UpdateListView(list, names[found], static_cast<DWORD>(number), descriptions[found], number == 0 ? 1 : 0);
  // The rows are read back from the viewer and not from the list window.
  for (INT i = 0; i < viewer.GetRowCount(); ++i) {
    std::u16string label, value;
    viewer.GetRow(i, &label, &value);
    out << zv::Utf16ToUtf8(label) << "\t" << zv::Utf16ToUtf8(value) << "\n";
  }
  DestroyWindow(list);
  return kExitOk;
}

int CmdProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 3) return UsageError(err, "profiles needs a printer name and list, add, export, import, apply or files.");
  const std::string& printer = args[1];
  const std::string& what = args[2];
  // Handled before the printer is looked up, as it reads just a folder. The printer argument still
  // has to be there to keep the positions, but need not name an installed printer.
  if (what == "files") {
    if (args.size() != 4) return UsageError(err, "profiles ... files needs a folder.");
    char names[256][260] = {};
    const INT n = JTPROFZVP::ListProfileFiles(args[3].c_str(), names, 256);
    out << "Profile files in " << EscapedText(args[3]) << ": " << n << "\n";
    // The count printed above may exceed the room in names, so the loop stops at 256 as well as at
    // n.
    for (INT i = 0; i < n && i < 256; ++i) out << "  " << EscapedText(names[i]) << "\n";
    return kExitOk;
  }
  // Stands ahead of all remaining actions, so an unknown action on a printer that is not installed
  // is reported as a missing printer.
  if (!IsInstalledPrinter(printer)) {
    err << NotInstalled(printer);
    return kExitFailed;
  }
  const std::u16string wide = zv::Utf8ToUtf16(printer);
  // One store bound to this printer serves every action below that is handed it. The run and
  // save-as actions work through the module and do not take it.
  JTPROFZVP store(nullptr, wide.c_str(), INVALID_HANDLE_VALUE, nullptr);
  if (what == "list") {
    if (args.size() != 3) return UsageError(err, "profiles ... list takes no further arguments.");
    return List(store, printer, out);
  }
  if (what == "add") return Add(store, wide, args, out, err);
  if (what == "export") return Export(store, args, out, err);
  if (what == "import") return Import(store, args, out, err);
  if (what == "restore") return Restore(store, wide, printer, args, out, err);
  if (what == "run") return RunPage(wide, printer, args, out, err);
  if (what == "save-as") return SaveAs(wide, printer, args, out, err);
  if (what == "show") return Show(store, wide, printer, args, out, err);
  // Goes through the store alone, whereas restore loads the profile module. The name is tested as
  // in restore, with the factory default let through although its index is 0.
  if (what == "apply") {
    if (args.size() != 4) return UsageError(err, "profiles ... apply needs a profile name.");
    if (store.FindProfileIndex(args[3].c_str()) == 0 && args[3] != kFactoryDefaultProfileName) {
      err << "zvhost: the printer has no profile " << EscapedText(args[3]) << ".\n";
      return kExitFailed;
    }
    store.ApplyProfileToPrinter(args[3].c_str(), -1);
    out << "Applied profile " << EscapedText(args[3]) << " to " << ShownName(printer) << ".\n";
    return kExitOk;
  }
  return UsageError(err, "profiles: unknown action " + EscapedText(what) + ".");
}

}  // namespace zvhost
