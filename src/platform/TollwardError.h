#pragma once
// The two kinds of failure the program knows: an error that carries the message
// to show, and a silent abort that ends an operation without any message.
#include <QString>
#include <stdexcept>

class TollwardError : public std::runtime_error {
public:
    explicit TollwardError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A file that could not be written, with the system's reason ("No space left on device"):
// the cause lies with the disk, not with the data being written.
class TollwardWriteError : public TollwardError {
public:
    TollwardWriteError(const QString &message, const QString &reason) : TollwardError(message), m_reason(reason) {}
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "silent abort"; }
};
