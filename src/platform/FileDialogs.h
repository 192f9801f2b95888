#pragma once
#include <QString>
#include <QStringList>

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // filter in Qt form, e.g. "CSV files (*.csv)". Empty result: cancelled.
    virtual QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    // Several files at once; empty: cancelled. Without a dialog of its own, one file.
    virtual QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter)
    {
        const QString name = getOpenFileName(title, folder, filter);
        return name.isEmpty() ? QStringList() : QStringList{name};
    }
    virtual QString getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                                    const QString &defaultSuffix) = 0;
    // A folder that exists; empty: cancelled. Without a dialog of its own, cancelled.
    virtual QString getExistingDirectory(const QString &, const QString &) { return QString(); }
};
