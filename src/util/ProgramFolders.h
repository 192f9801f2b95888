#pragma once
// Where the program keeps the files of its program folder, worked out from the executable.
//
// Two layouts:
// - Beside the program: the build tree, the demo, a folder the program was copied into. The
//   executable's folder holds the registry file, the group file, the help document and the
//   default settings file, as it always has.
// - Installed (cmake --install, the .deb): the executable in <prefix>/bin, the files installed
//   with it in <prefix>/share/tollward. That folder belongs to the package manager and is the
//   same for every user, so it holds only what the program reads (the help document). What the
//   program writes, or a steward puts there for it (the registry file and the group file beside
//   it, the default settings file, the review copies of the bookings), goes to the user's data
//   folder, $XDG_DATA_HOME/tollward (~/.local/share/tollward), created on first use.
//
// The layout is told by the installed files folder, not by whether the executable's folder can
// be written: root can write /usr/bin, and a registry written there would be a file the package
// manager knows nothing of, in a place that changes with who runs the program.
#include <QString>

struct ProgramFolders {
    QString program; // the files the program writes: registry, groups, default settings file
    QString shared;  // the files installed with the program, read-only: the help document
    bool installed = false;
};

// Both folders end with a separator.
ProgramFolders ProgramFoldersOf(const QString &executablePath);
