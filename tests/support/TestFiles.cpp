#include "TestFiles.h"

#include "util/mrvaUtils.h"

#include <QFile>

QByteArray ReadFileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ReadExistingFileBytes(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s: %s", qPrintable(fileName), qPrintable(file.errorString()));
    return file.readAll();
}

QString ReadFileText(const QString &fileName)
{
    return QString::fromUtf8(ReadFileBytes(fileName));
}

QStringList ReadFileLines(const QString &fileName)
{
    return SplitLines(ReadFileText(fileName));
}
