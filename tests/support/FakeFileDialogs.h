#pragma once
// Answers file dialogs from a script and records what was asked.
#include "platform/FileDialogs.h"

#include <QStringList>

class FakeFileDialogs : public FileDialogs {
public:
    QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) override
    {
        asked.append(title);
        folders.append(folder);
        Q_UNUSED(filter);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            const QString &defaultSuffix) override
    {
        Q_UNUSED(defaultSuffix);
        return getOpenFileName(title, folder, filter);
    }

    QStringList answers; // consumed in order; none left means cancelled
    QStringList asked;   // dialog titles
    QStringList folders;
};
