#pragma once
// Every message box of the program goes through a Prompter, so tests can
// record the messages and answer the questions.
#include <QString>

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void information(const QString &text) = 0;
    virtual void warning(const QString &text) = 0;
    virtual void error(const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool question(const QString &text) = 0;
};
