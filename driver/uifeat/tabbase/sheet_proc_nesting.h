// Nesting bound of a tab's sheet subclass procedure. The procedure hands what
// it does not handle to the procedure it replaced, and a chain of subclasses
// that leads back to the sheet (a procedure that sends the message to the
// sheet again) re-enters it without end. Rather than run the thread's stack
// out, the procedure counts how deeply it is nested on its thread and, past
// kMaxSheetProcNesting, writes its debug line and answers 0.
#pragma once

namespace tabrules {

inline constexpr int kMaxSheetProcNesting = 64;

// One entry of the procedure: counts up for the life of the object.
class SheetProcNesting {
 public:
  explicit SheetProcNesting(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
  ~SheetProcNesting() { --m_nDepth; }
  SheetProcNesting(const SheetProcNesting&) = delete;
  SheetProcNesting& operator=(const SheetProcNesting&) = delete;
  bool TooDeep() const { return m_nDepth > kMaxSheetProcNesting; }

 private:
  int& m_nDepth;
};

}  // namespace tabrules
