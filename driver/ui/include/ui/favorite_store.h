// The favourite printers of a universal-driver printer, per user: a tree of
// folders and printers under HKCU "SOFTWARE\Morvade Quel\<printer>\Favorite
// Printers", and the favourite data list the Search page keeps in the
// printer data. The Favorites page fills its tree view from a FavoriteTree
// and hands it back to be saved; the Search and Recently Used pages make the
// record text a printer is handed over with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"
#include "ui/recent_list.h"

class CApiPrinterData;

namespace zv::selection {

inline constexpr char16_t kFavoritesKeyName[] = u"Favorite Printers";
inline constexpr char16_t kDefaultGroup[] = u"Default";
inline constexpr char16_t kUnorganizedKey[] = u"Default\\Unorganized";
inline constexpr char16_t kFolderNameValue[] = u"FolderName";
inline constexpr char16_t kTotalValue[] = u"Total";
// The numbers a key or value name can carry (three digits).
inline constexpr int kMaxItemNumber = 999;
// A record text's limit and an element's, in characters.
inline constexpr size_t kMaxRecordChars = 519;
inline constexpr size_t kMaxElementChars = 259;
// The item data buffer of a printer node, in characters.
inline constexpr size_t kRecordBufferChars = 520;

inline constexpr char kFavoriteCountValue[] = "ZvUpdFavoriteDataCount";
inline constexpr char kFavoriteDataValue[] = "ZvUpdFavoriteData";
// The favourite data list's limit (the Search page writes at most this).
inline constexpr DWORD kMaxFavoriteData = 20;

// One node below the root: a folder (printers as children) or a printer
// (its record text as item data).
struct FavoriteItem {
  std::u16string label;
  bool bPrinter = false;
  std::u16string record;
  std::vector<FavoriteItem> children;
};

struct FavoriteTree {
  std::u16string rootLabel;
  std::vector<FavoriteItem> items;  // the root's children, in tree order
};

// The text between the first opening and the first closing tag of an
// element; empty when either is missing. `tag` without brackets.
std::u16string GetElement(std::u16string_view record, std::u16string_view tag);
bool HasElement(std::u16string_view record, std::u16string_view tag);
// The nine-element record text of a device.
std::u16string MakeRecordText(std::u16string_view nickName, const DeviceEntry& device);
// The device a record text names (port name from PORT).
DeviceEntry DeviceFromRecord(std::u16string_view record);
// NickName, or Model when NickName is empty.
std::u16string DisplayName(std::u16string_view record);
// The record written for a printer node: NickName from its label, the rest
// from its stored record, PORT as the stored one or from the IP.
std::u16string BuildRecordText(std::u16string_view label, std::u16string_view record, bool bVistaOrLater);
// Whether a record text can be stored: at most 519 characters, each of its
// nine elements at most 259.
bool IsStorableRecord(std::u16string_view record);

// "nnn_FavFolder" / "nnn_Printer"; empty past 999.
std::u16string FolderKeyName(int n);
std::u16string PrinterValueName(int n);
// HKCU's path of the printer's favourites key.
std::u16string FavoritesKeyPath(CApiPrinterData* pData);

// Builds the tree from the store (root label given).
void LoadFavorites(CApiPrinterData* pData, FavoriteTree* pTree);
// Imports the older layout's root-level printers; false when there were none.
bool ImportUnorganized(CApiPrinterData* pData, FavoriteTree* pTree);
// Rewrites the store from the tree. Items that cannot be stored (past
// number 999, texts over their limits) are left out with a debug line.
bool SaveFavorites(CApiPrinterData* pData, FavoriteTree* pTree, bool bVistaOrLater);
// A printer node as the last child of `parent`'s list.
void InsertPrinterItem(std::vector<FavoriteItem>* pParent, std::u16string_view record);
// A printer handed over by another page, labelled uniquely among the root's
// printers; the index of the new item among the root's children.
size_t AddFavorite(FavoriteTree* pTree, std::u16string_view record);

// The favourite data list (printer data): at most 20 records, newest first.
std::vector<DeviceEntry> ReadFavoriteDataList(CApiPrinterData* pData);
bool WriteFavoriteDataList(CApiPrinterData* pData, const std::vector<DeviceEntry>& list);
// Puts a device at the head of the stored favourite data list: the first
// entry of the same device goes, else the oldest when the list is full.
bool AddToFavoriteDataList(CApiPrinterData* pData, const DeviceEntry& entry);

}  // namespace zv::selection
