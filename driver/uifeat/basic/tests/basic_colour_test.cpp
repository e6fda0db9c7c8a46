#include "basic_page_world.h"
