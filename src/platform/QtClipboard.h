#pragma once
#include "platform/Clipboard.h"

class QtClipboard : public Clipboard {
public:
    void setText(const QString &text) override;
    void beep() override;
};
