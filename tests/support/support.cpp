// Keeps the support library non-empty; the fakes are header-only.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "FixedClock.h"
