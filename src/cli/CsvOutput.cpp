#include "CsvOutput.h"

#include <cstdio>

QString CsvRecord(const QStringList &values)
{
    QString record;
    AppendCsvRecord(record, values);
    return record;
}

void AppendCsvRecord(QString &text, const QStringList &values)
{
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u',';
        text += u'"';
        for (const QChar ch : values[i]) {
            if (ch == u'"')
                text += u'"';
            text += ch;
        }
        text += u'"';
    }
    text += QLatin1String("\r\n");
}

void CsvOutput::writeToStdout() const
{
    WriteStdout(m_text);
}

void CsvStream::addRecord(const QStringList &values)
{
    AppendCsvRecord(m_block, values);
    if (m_block.size() >= 1 << 16)
        flush();
}

void CsvStream::flush()
{
    if (m_block.isEmpty())
        return;
    WriteStdout(m_block);
    m_block.clear();
}

void WriteStdout(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void WriteStderr(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
