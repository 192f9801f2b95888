#include "Clock.h"

namespace {

const Clock *g_programClock = nullptr;

} // namespace

const Clock &ProgramClock()
{
    static const SystemClock system;
    return g_programClock ? *g_programClock : system;
}

void SetProgramClock(const Clock *clock)
{
    g_programClock = clock;
}
