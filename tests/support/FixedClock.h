#pragma once
// A clock that stands still until a test moves it.
#include "platform/Clock.h"

class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &at = QDateTime(QDate(2025, 6, 14), QTime(9, 5))) : time(at) {}
    QDateTime now() const override { return time; }
    QDateTime time;
};
