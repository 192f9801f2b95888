#pragma once
// Opens documents and addresses with the desktop's associated application. Never
// builds a shell command line, so no name can be read as a command.
#include "platform/Shell.h"

class QtShell : public Shell {
public:
    bool open(const QString &fileOrAddress, const QString &workingFolder) override;
};
