#pragma once
// Everything outside the window that it talks to, handed over at construction so
// tests can put fakes in their place.
class Prompter;
class Shell;
class FileDialogs;
class Clipboard;
class Clock;
class Http;
class VersionInfo;

struct TollwardServices {
    Prompter *prompter = nullptr;
    Shell *shell = nullptr;
    FileDialogs *fileDialogs = nullptr;
    Clipboard *clipboard = nullptr;
    Clock *clock = nullptr;
    Http *http = nullptr; // may be null until the registry fetch is connected
    VersionInfo *versionInfo = nullptr;
};
