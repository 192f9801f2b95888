#pragma once
// Message boxes as the desktop shows them, titled with the application's name.
#include "platform/Prompter.h"

class QWidget;

class QtPrompter : public Prompter {
public:
    // Boxes are modal over the parent when one is given (set it once the window exists).
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;

private:
    QWidget *m_parent = nullptr;
};
