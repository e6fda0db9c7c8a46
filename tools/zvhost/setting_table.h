// The table of setting names and the feature ids of the driver's settings
// interface, shared by the hosts.
#pragma once

#include <span>
#include <string>

#include "platform/types.h"

namespace zvhost {

// The settings known by name: their feature ids in the driver's settings
// interface and the kind of record each takes. `zvhost settings` reads and
// changes them through the flat interface; the print command of zvgdi sets
// its options through the same ids.
// Slots: several 32-bit slots, given and shown comma-separated in record order.
//   Secret      a password, read from standard input (value "-"), set only
//   Login       a login mode; "1:NAME" also takes the password from standard input
//   NarrowText, WideText  a text the printer keeps
//   SecretCode  a code kept as a secret (an accounting code), read from
//               standard input (value "-"), set only
//   JobStorage  "MODE[,ASK[,-]]": "-" takes the job ID from standard input; a
//               read shows the mode and the ask flag, never the ID
//   Media, Sources, Languages  read-only model tables (their count id first)
//   CustomSizes the stored custom paper sizes (read only, from the printer
//               data or the user's branch, not through the settings interface)
//   Snmp        the SNMP settings: "v1" (the two communities on standard input)
//               or "v3:AUTH:ENC:USER" (the password on standard input)
//   Inserts     the page-insert record in its order: "FLAGS,PAGE...,FORM,VALUE"
//               (up to 50 pages; "0" switches inserts off)
//   Chapters    the chapter pages "PAGE,PAGE..." (up to 100; "0" switches
//               chapters off)
//   IndexTabs, IndexTabText, IndexTabStock  the index-tab records in the
//               forms of index_tab_records.h
//   WideSecret  a password from standard input, handed over as UTF-16 text
//   Gutter      "LONG,SHORT,SWITCH": the two gutter widths in inches (shown
//               with four decimals) and the gutter switch 0 or 1
//   Selection   a watermark selection: "off" or "NUMBER,NAME[,TEXT[,SECOND]]"
//               (the 168-byte selection record)
enum class Kind { Number, Flag, Paper, CustomPaper, Slots, Secret, SecretCode, Login, NarrowText, WideText,
                  JobStorage, Media, Sources, Languages, CustomSizes, Snmp,
                  Inserts, Chapters, IndexTabs, IndexTabText, IndexTabStock, WideSecret, Gutter,
                  PdlOptions, Selection };
struct Setting {
  const char* name;
  INT featureId;
  Kind kind;
  const char* meaning;
  const char* allowed;  // the values the setting takes, for a refusal
};

// Every setting, in the order listings show them.
std::span<const Setting> Settings();

// The setting of a name, null for none.
const Setting* FindSetting(const std::string& name);

// Whether a setting of the kind is only read (the model's tables) or only
// set (secrets, read from standard input).
bool IsReadOnlyKind(Kind kind);
bool IsSetOnlyKind(Kind kind);

// Every setting for a help text, one a line after the indent: its name,
// its meaning, and the values it takes or that it is read or set only.
std::string SettingsHelp(const std::string& indent);

}  // namespace zvhost
