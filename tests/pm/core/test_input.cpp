#include "coretest.h"
