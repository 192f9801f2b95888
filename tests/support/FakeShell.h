#pragma once
// Records every request to open a document or address; answers as told.
#include "platform/Shell.h"

#include <QList>
#include <QPair>

class FakeShell : public Shell {
public:
    ShellResult open(const QString &fileOrAddress, const QString &workingFolder) override
    {
        opened.append({fileOrAddress, workingFolder});
        return result;
    }
    QList<QPair<QString, QString>> opened; // name, working folder
    ShellResult result = ShellResult::Opened;
};
