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
        filters.append(filter);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            const QString &defaultSuffix) override
    {
        suffixes.append(defaultSuffix);
        return getOpenFileName(title, folder, filter);
    }

    QString getExistingDirectory(const QString &title, const QString &folder) override
    {
        return getOpenFileName(title, folder, QString());
    }

    // A dialog for several files takes one answer, the names separated by line breaks.
    QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter) override
    {
        const QString names = getOpenFileName(title, folder, filter);
        return names.isEmpty() ? QStringList() : names.split(u'\n');
    }

    QStringList answers; // consumed in order; none left means cancelled
    QStringList asked;   // dialog titles
    QStringList folders;
    QStringList filters;
    QStringList suffixes; // of save dialogs
};
