#pragma once
#include "platform/FileDialogs.h"

class QWidget;

class QtFileDialogs : public FileDialogs {
public:
    void setParent(QWidget *parent) { m_parent = parent; }

    QString getOpenFileName(const QString &title, const QString &folder, const QString &filter) override;
    QStringList getOpenFileNames(const QString &title, const QString &folder, const QString &filter) override;
    QString getSaveFileName(const QString &title, const QString &folder, const QString &filter,
                            const QString &defaultSuffix) override;
    QString getExistingDirectory(const QString &title, const QString &folder) override;

private:
    QWidget *m_parent = nullptr;
};
