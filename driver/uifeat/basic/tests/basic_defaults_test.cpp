#include "basic_page_helpers.h"
