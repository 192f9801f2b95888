#include "CsvOutput.h"

#include <cstdio>

QString CsvRecord(const QStringList &values)
{
    QString record;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            record += u',';
        record += u'"';
        for (const QChar ch : values[i]) {
            if (ch == u'"')
                record += u'"';
            record += ch;
        }
        record += u'"';
    }
    record += QLatin1String("\r\n");
    return record;
}

void CsvOutput::writeToStdout() const
{
    WriteStdout(m_text);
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
