// The module manager: finds, loads and installs the printer's modules.
#pragma once

class CModuleMgr;
