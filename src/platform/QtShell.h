#pragma once
// Opens documents and addresses through the desktop's opener command (xdg-open), run
// with the name as its one argument, never through a shell command line, so no name
// can be read as a command. Its exit status tells a missing file or a missing
// application from success; the desktop's own open call answers yes even when
// nothing opens.
#include "platform/Shell.h"

class QtShell : public Shell {
public:
    // answerWaitMs: how long the window waits for the opener's answer. An opener still
    // running then is running the application itself (as xdg-open does without a
    // desktop environment), which counts as opened; it is left to finish on its own.
    explicit QtShell(QString opener = QStringLiteral("xdg-open"), int answerWaitMs = 2000);
    ShellResult open(const QString &fileOrAddress, const QString &workingFolder) override;

private:
    QString m_opener;
    int m_answerWaitMs;
};
