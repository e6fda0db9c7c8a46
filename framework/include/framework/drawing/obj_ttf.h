// CObjTtf: the TrueType data of one font as the capture stream carried it
// for font download: its id, name and sfnt version, and its tables and
// glyphs as raw bytes in arrival order. Modules that build downloadable
// TrueType fonts walk the tables (with their checksums) and look glyphs up.
#pragma once

#include <memory>
#include <vector>

#include "framework/drawing_objects_api.h"
#include "platform/types.h"

// One table (keyed by its tag) or glyph (keyed by its 16-bit id). The bytes
// are held in a buffer padded with zeros to a multiple of 4 bytes.
class CTtfTable {
 public:
  CTtfTable() = default;
  CTtfTable(const CTtfTable&) = delete;
  CTtfTable& operator=(const CTtfTable&) = delete;

  bool Set(DWORD dwKey, const BYTE* pData, DWORD cbLength);
  DWORD GetKey() const { return m_dwKey; }
  const BYTE* GetData(DWORD* pcbLength) const;
  // The sum modulo 2^32 of the big-endian 32-bit words of the padded bytes.
  DWORD CalcChecksum() const;

 private:
  DWORD m_dwKey = 0;
  std::unique_ptr<BYTE[]> m_pBytes;
  DWORD m_cbLength = 0;
};

class CObjTtf : public CApiObjTtf {
 public:
  CObjTtf() = default;
  ~CObjTtf() override = default;

  bool SetName(DWORD dwId, LPCWSTR pszName);
  DWORD GetId() const { return m_dwId; }
  LPCWSTR GetName() const { return m_name.empty() ? nullptr : m_name.data(); }
  void SetVersion(DWORD dwVersion) { m_dwVersion = dwVersion; }
  bool AddTable(DWORD dwTag, const BYTE* pData, DWORD cbLength);
  bool AddGlyph(DWORD dwGlyphId, const BYTE* pData, DWORD cbLength);
  DWORD GetTableCount() const { return static_cast<DWORD>(m_tables.size()); }
  DWORD GetGlyphCount() const { return static_cast<DWORD>(m_glyphs.size()); }

  const BYTE* FindTable(DWORD dwTag, DWORD* pcbLength) override;
  const BYTE* GetTableAt(DWORD dwIndex, DWORD* pdwTag, DWORD* pcbLength, DWORD* pdwChecksum) override;
  const BYTE* FindGlyph(DWORD dwGlyphId, DWORD* pcbLength) override;
  DWORD GetVersion() override { return m_dwVersion; }
  DWORD GetMaxGlyphSize(const WORD* pGlyphIds, DWORD dwCount) override;

 private:
  using TableList = std::vector<std::unique_ptr<CTtfTable>>;
  static bool Append(TableList& list, DWORD dwKey, const BYTE* pData, DWORD cbLength);
  static const BYTE* Find(const TableList& list, DWORD dwKey, DWORD dwKeyMask, DWORD* pcbLength);

  DWORD m_dwId = 0;
  DWORD m_dwVersion = 0;
  std::vector<WCHAR> m_name;  // with its terminating zero; empty: no name
  TableList m_tables;
  TableList m_glyphs;
};
