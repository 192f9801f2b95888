#pragma once
// Opens a document or a web address with the desktop's associated application.
#include <QString>

class Shell {
public:
    virtual ~Shell() = default;
    // workingFolder may be empty for web addresses. True when the desktop took the request.
    virtual bool open(const QString &fileOrAddress, const QString &workingFolder) = 0;
};
