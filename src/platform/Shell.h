#pragma once
// Opens a document or a web address with the desktop's associated application.
#include <QString>

// What became of a request to open a document or address.
enum class ShellResult {
    Opened,        // an application took it
    FileMissing,   // there is no such document
    NoApplication, // no application could open it, or the one that tried failed
};

class Shell {
public:
    virtual ~Shell() = default;
    // workingFolder may be empty for web addresses; a relative file name is looked up in it.
    virtual ShellResult open(const QString &fileOrAddress, const QString &workingFolder) = 0;
};
