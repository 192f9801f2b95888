#include "CliPrompter.h"

#include "CsvOutput.h"

void CliPrompter::information(const QString &text)
{
    WriteStderr(text + u'\n');
}

void CliPrompter::warning(const QString &text)
{
    WriteStderr(QStringLiteral("Warning: ") + text + u'\n');
}

void CliPrompter::error(const QString &text)
{
    ++m_errors;
    WriteStderr(text + u'\n');
}

bool CliPrompter::question(const QString &text)
{
    WriteStderr(text + QStringLiteral("\nAnswered No.\n"));
    return false;
}
