// A module's collection of control sets (its property-sheet pages and the
// checks and conversions of its private DEVMODE block).
#pragma once

class CApiCtrlSetCollection;
