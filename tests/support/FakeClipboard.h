#pragma once
#include "platform/Clipboard.h"

class FakeClipboard : public Clipboard {
public:
    void setText(const QString &value) override { text = value; }
    void beep() override { ++beeps; }

    QString text;
    int beeps = 0;
};
