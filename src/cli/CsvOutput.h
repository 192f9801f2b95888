#pragma once
// What tollward-data prints: CSV after RFC 4180 (every value quoted, quotes doubled,
// CR LF after each record) on stdout, UTF-8; messages on stderr.
#include <QString>
#include <QStringList>

QString CsvRecord(const QStringList &values); // one record with its CR LF
void AppendCsvRecord(QString &text, const QStringList &values);

// Collects the result and writes it to stdout in one piece, so a command that fails
// part way prints nothing on stdout.
class CsvOutput {
public:
    void addRecord(const QStringList &values) { AppendCsvRecord(m_text, values); }
    void addText(const QString &text) { m_text += text; }
    void writeToStdout() const;

private:
    QString m_text;
};

// Writes the records to stdout as they come, a block at a time, for results too large
// to hold twice: only for a result that is complete before its first record is written.
class CsvStream {
public:
    CsvStream() = default;
    CsvStream(const CsvStream &) = delete;
    CsvStream &operator=(const CsvStream &) = delete;
    ~CsvStream() { flush(); }
    void addRecord(const QStringList &values);
    void flush();

private:
    QString m_block;
};

void WriteStdout(const QString &text);
void WriteStderr(const QString &text); // as given; add the line break yourself
