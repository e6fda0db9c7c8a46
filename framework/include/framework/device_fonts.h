// The device fonts of a printer.
#pragma once

class CDeviceFonts;
