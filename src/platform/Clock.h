#pragma once
// "Now" for the whole program; tests fix it with a FixedClock.
#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// The program's clock for code that is handed none, such as the century a two-digit
// year falls in. The system clock until main (or a test) names another; the clock
// named must outlive its use, and nullptr goes back to the system clock.
const Clock &ProgramClock();
void SetProgramClock(const Clock *clock);
