#pragma once
// What tollward-data prints: CSV after RFC 4180 (every value quoted, quotes doubled,
// CR LF after each record) on stdout, UTF-8; messages on stderr.
#include <QString>
#include <QStringList>

QString CsvRecord(const QStringList &values); // one record with its CR LF

// Collects the result and writes it to stdout in one piece, so a command that fails
// part way prints nothing on stdout.
class CsvOutput {
public:
    void addRecord(const QStringList &values) { m_text += CsvRecord(values); }
    void addText(const QString &text) { m_text += text; }
    void writeToStdout() const;

private:
    QString m_text;
};

void WriteStdout(const QString &text);
void WriteStderr(const QString &text); // as given; add the line break yourself
