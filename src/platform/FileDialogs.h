#pragma once
#include <QString>

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // filter in Qt form, e.g. "CSV files (*.csv)". Empty result: cancelled.
    virtual QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                                    const QString &defaultSuffix) = 0;
};
