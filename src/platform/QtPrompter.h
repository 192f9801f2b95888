#pragma once
// Message boxes as the desktop shows them, titled with the application's name.
#include "platform/Prompter.h"

#include <QMessageBox>
#include <memory>

class QWidget;

class QtPrompter : public Prompter {
public:
    // Boxes are modal over the parent when one is given (set it once the window exists).
    void setParent(QWidget *parent) { m_parent = parent; }

    void information(const QString &text) override;
    void warning(const QString &text) override;
    void error(const QString &text) override;
    bool question(const QString &text) override;

    // The box each of them shows, not yet shown: the text as plain text, never as markup.
    static std::unique_ptr<QMessageBox> BuildBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton byDefault);

private:
    QWidget *m_parent = nullptr;
};
