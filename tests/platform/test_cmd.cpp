#include "test_programs_support.h"

TEST(Cmd, Placeholder) {}
