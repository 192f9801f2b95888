#include "util/IniFile.h"

#include "util/mrvaUtils.h"

#include <QFile>

namespace {

// "[name]" with optional spaces around; the name is what lies between the brackets.
bool parseHeader(const QString &line, QString &name)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return false;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return false;
    name = trimmed.mid(1, close - 1).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    const QString trimmed = line.trimmed();
    return trimmed.startsWith(u';') || trimmed.startsWith(u'#');
}

QString keyOf(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

} // namespace

IniFile IniFile::load(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return IniFile();
    return fromText(DecodeExternalText(file.readAll()));
}

IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    Section current;
    for (const QString &line : SplitLines(text)) {
        QString name;
        if (parseHeader(line, name)) {
            if (current.headed || !current.lines.isEmpty())
                ini.m_sections.append(current);
            current = Section();
            current.name = name;
            current.headed = true;
            // The header line as read stays the section's first line.
            current.lines.append(line);
            continue;
        }
        current.lines.append(line);
    }
    if (current.headed || !current.lines.isEmpty())
        ini.m_sections.append(current);
    return ini;
}

QString IniFile::toText() const
{
    QStringList all;
    for (const Section &section : m_sections)
        all += section.lines;
    return JoinLines(all);
}

void IniFile::save(const QString &fileName) const
{
    WriteFileAtomically(fileName, toText().toUtf8(), FileAccess::Shared);
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &section : m_sections)
        if (section.headed && SameTextNoCase(section.name, name))
            return &section;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    return const_cast<Section *>(std::as_const(*this).findSection(name));
}

bool IniFile::isEntry(const QString &line)
{
    return !line.trimmed().isEmpty() && !isComment(line);
}

// Index in section.lines (0 is the header), or -1.
qsizetype IniFile::findKeyLine(const Section &section, const QString &key)
{
    for (qsizetype i = 1; i < section.lines.size(); ++i) {
        const QString &line = section.lines[i];
        if (isEntry(line) && line.contains(u'=') && SameTextNoCase(keyOf(line), key))
            return i;
    }
    return -1;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKeyLine(*s, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Section *s = findSection(section);
    if (!s)
        return defaultValue;
    const qsizetype i = findKeyLine(*s, key);
    if (i < 0)
        return defaultValue;
    const QString &line = s->lines[i];
    return line.mid(line.indexOf(u'=') + 1);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + u'=' + value;
    Section *s = findSection(section);
    if (!s) {
        // A blank line keeps a hand-read file tidy between sections.
        if (!m_sections.isEmpty() && !m_sections.last().lines.isEmpty()
            && !m_sections.last().lines.last().trimmed().isEmpty())
            m_sections.last().lines.append(QString());
        Section added;
        added.name = section;
        added.headed = true;
        added.lines = {u'[' + section + u']', entry};
        m_sections.append(added);
        return;
    }
    const qsizetype i = findKeyLine(*s, key);
    if (i >= 0) {
        s->lines[i] = entry;
        return;
    }
    // After the last entry, so blank lines and comments that close the section stay below it.
    qsizetype last = 0;
    for (qsizetype j = 1; j < s->lines.size(); ++j)
        if (isEntry(s->lines[j]))
            last = j;
    s->lines.insert(last + 1, entry);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QStringList IniFile::sectionLines(const QString &section) const
{
    QStringList result;
    const Section *s = findSection(section);
    if (!s)
        return result;
    for (qsizetype i = 1; i < s->lines.size(); ++i)
        if (isEntry(s->lines[i]))
            result.append(s->lines[i]);
    return result;
}

QStringList IniFile::sectionNames() const
{
    QStringList names;
    for (const Section &section : m_sections)
        if (section.headed)
            names.append(section.name);
    return names;
}
