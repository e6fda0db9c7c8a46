// Strips of a raster page made ahead of their transfer: the page loop hands
// the PDL module the transfer records of the strips it is about to send,
// before it sends the first of them; the module encodes them side by side
// (on its own worker threads) and keeps the results; the EmitBitBlt of each
// of those records, in the same order, then writes what was made for it.
// The stream is byte for byte what EmitBitBlt alone writes, however many
// threads there are: a module that makes nothing ahead (one thread, a form
// it does not encode ahead) simply lets EmitBitBlt encode as before.
//
// The PDL module implements the interface beside CApiPDL; a module that does
// not is reached through StripsAheadOf, which then answers null.
#pragma once

#include <cstddef>

#include "framework/draw_events.h"
#include "framework/pdl_module_api.h"
#include "platform/types.h"

class CApiStripsAhead {
 public:
  CApiStripsAhead(const CApiStripsAhead&) = delete;
  CApiStripsAhead& operator=(const CApiStripsAhead&) = delete;
  // Makes ahead what EmitBitBlt sends for the first of the nEvents records
  // (in the order they are to be sent, each as EmitBitBlt will get it): as
  // many as the module's bound on memory in flight lets it, from the first
  // on. The source bits must not change until those records were sent or
  // DropStripsAhead was called. Answers how many it took (0: none, the
  // caller sends them as it would have). A strip whose making failed on a
  // worker (no memory for it, a cancelled job) fails the page with its
  // cause through the job (CApiJobFaults) before this returns; the caller
  // then stops the page as for any other fault. The job's thread only.
  virtual size_t MakeStripsAhead(const BitBltEvent* pEvents, size_t nEvents) = 0;
  // Forgets what was made ahead and not yet sent (a page cut short).
  virtual void DropStripsAhead() = 0;

  // Lists ahead, as MakeStripsAhead would take them, the strips of the
  // first of the nEvents records without making any: the caller then has
  // each made by MakeStripAhead on a thread of its own once the strip's
  // source bits are final (the thread that just wrote them). The records
  // and their source bits as for MakeStripsAhead, except that the bits may
  // still be written until their strip's MakeStripAhead. Answers how many
  // records it took (0: none). A strip listed and not made is made by its
  // EmitBitBlt, as if it had not been listed. The job's thread only.
  virtual size_t PlanStripsAhead(const BitBltEvent* /*pEvents*/, size_t /*nEvents*/) { return 0; }
  // Makes strip nStrip of those PlanStripsAhead listed (its place among the
  // records). Any thread, one call a strip; calls for different strips may
  // run side by side, while the job's thread waits for them all (it calls
  // nothing else of the module meanwhile). False, with the thread's last
  // error as the cause, when the strip cannot be made (the caller fails the
  // page); a strip left to its EmitBitBlt (no memory to keep it made)
  // answers true.
  virtual bool MakeStripAhead(size_t /*nStrip*/) { return true; }

  // Whether QueueStripAhead takes strips of the page now being sent: the
  // page loop can then hand each band over as soon as it is drawn and draw
  // the next while the band is encoded.
  virtual bool QueuesStripsAhead() { return false; }
  // Starts making ahead, on the module's own threads and without waiting
  // for it, what EmitBitBlt sends for the record (queued after the ones
  // handed over before and not yet sent). The source bits must not change
  // until the record was sent or DropStripsAhead was called (which waits
  // for the strips in making). True when it was queued; false: the caller
  // sends it as it would have. A strip whose making fails on a thread (no
  // memory, a cancelled job) fails the page with its cause through the job
  // at the latest when its EmitBitBlt comes; the caller then stops the page
  // as for any other fault. The job's thread only.
  virtual bool QueueStripAhead(const BitBltEvent& /*event*/) { return false; }

 protected:
  CApiStripsAhead() = default;
  ~CApiStripsAhead() = default;
};

// The PDL module's strips-ahead interface, or null when it has none.
inline CApiStripsAhead* StripsAheadOf(CApiPDL* pPdl) { return dynamic_cast<CApiStripsAhead*>(pPdl); }
