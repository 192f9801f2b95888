#pragma once
// Registry record lines for tests: every column quoted, as the registry servers write them.
#include <QByteArrayList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace registrylines {

// Australian record: 35 columns; values by column number (from 1), the rest empty.
inline QString au(const QMap<int, QString> &columns, int count = 35)
{
    QStringList values;
    for (int i = 1; i <= count; ++i)
        values << QLatin1Char('"') + columns.value(i) + QLatin1Char('"');
    return values.join(QLatin1Char(','));
}

// New Zealand record: 27 columns and then the comment, quoted.
inline QString nz(const QMap<int, QString> &columns, const QString &comment = QString())
{
    return au(columns, 27) + QStringLiteral(",\"") + comment + QLatin1Char('"');
}

// A plain member: number, last name, first name, a transaction date.
inline QString auMember(int number, const QString &last, const QString &first,
                        const QString &transaction = QStringLiteral("1/6/2025"))
{
    return au({{1, QString::number(number)}, {2, last}, {3, first}, {20, transaction}});
}

// Lines as a download brings them: bytes, here UTF-8.
inline QByteArrayList bytes(const QStringList &lines)
{
    QByteArrayList result;
    for (const QString &line : lines)
        result << line.toUtf8();
    return result;
}

} // namespace registrylines
