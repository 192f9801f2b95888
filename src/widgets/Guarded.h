#pragma once
// The guard a handler runs under, so that no exception crosses a Qt signal: a
// TollwardError shows its message, a SilentAbort ends the handler quietly, and any other
// exception shows its text in a message that says the operation was stopped.
#include <exception>
#include <functional>

#include <QString>

class Prompter;

void RunGuarded(Prompter &prompter, const std::function<void()> &handler);

// The message for an exception the program has no message of its own for.
QString UnexpectedErrorText(const std::exception &error);
