// The print job as the rest of the driver sees it.
#pragma once

class CApiPrintJob;
