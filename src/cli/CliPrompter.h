#pragma once
// The Prompter of tollward-data: every message goes to stderr, questions are answered
// No (the answer that changes nothing, as nobody is there to ask), and errors are
// counted so a command can fail after the core has reported one and returned.
#include "platform/Prompter.h"

class CliPrompter : public Prompter {
public:
    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;

    int errorCount() const { return m_errors; }

private:
    int m_errors = 0;
};
