// The client-side login and job-accounting values a settings change writes
// for the printer's setup: with a fixed login name, "ZvUserLoginIDClient"
// and the login password in its sealed form only ("ZvUserLoginPassClient");
// otherwise, with job accounting by a fixed code, "ZvJobAccountClient". A
// client of a shared printer (or a printer with a server name) keeps them in
// the user's store, any other printer in its printer data. Used by the Quick
// Print page's Apply and by applying a printing profile.
#pragma once

class CApiPrinterData;

// pszCaller names the caller in the debug line of a value not written (no
// value, login or code is ever traced).
void WriteFixedClientValues(CApiPrinterData* pPrinterData, const char* pszCaller);
