#pragma once
// Stand-ins for services a caller has no use for: a prompter that shows nothing (and
// counts errors), a shell that opens nothing, an HTTP layer that downloads nothing.
#include "platform/Http.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"

class QuietPrompter : public Prompter {
public:
    void information(const QString &) override {}
    void warning(const QString &) override {}
    void error(const QString &) override { ++errors; }
    bool question(const QString &) override { return false; }
    int errors = 0;
};

class NoShell : public Shell {
public:
    ShellResult open(const QString &, const QString &) override { return ShellResult::NoApplication; }
};

class NoHttp : public Http {
public:
    HttpResponse get(const HttpRequest &, const HttpWaiting &) override { return {}; }
};
