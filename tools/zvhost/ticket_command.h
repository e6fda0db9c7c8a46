// The job ticket of `zvhost ticket`, for the hosts that show it too.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zvhost {

// The bytes of the ticket of the printer and the PDL id of its setup record;
// false, with the reason on err, when the printer's data cannot be read.
bool WriteJobTicket(const std::string& printer, std::string* pBytes, unsigned* pPdlId, std::ostream& err);

// The ticket's bytes as text: CR, LF, ESC, other control bytes and the
// backslash escaped (\r, \n, \e, \xHH, \\); each LF also ends a text line.
std::string EscapeTicketText(const std::string& bytes);

}  // namespace zvhost
