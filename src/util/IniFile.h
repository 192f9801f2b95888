#pragma once
// The settings file in the classic INI form, read and written by hand: the
// rule sections carry keys with spaces and hand-written comments that a
// general settings store would reorder or escape. Every line the program does
// not change is written back exactly as it was read.
#include <QList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    IniFile() = default;

    // A missing or unreadable file reads as empty. Text is decoded as UTF-8 when
    // valid (a byte-order mark dropped), else as Windows-1252; CR LF or LF end lines.
    static IniFile load(const QString &fileName);
    static IniFile fromText(const QString &text);

    // Every line followed by CR LF.
    QString toText() const;
    // UTF-8 through a temporary file moved over the old one; TollwardError on failure.
    void save(const QString &fileName) const;

    // Section and key names compare ignoring ASCII case; a key is the text before
    // the first "=", spaces around it dropped; its value is the rest, verbatim.
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal; text that is not an integer gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Replaces the key's first line in place, or adds it after the section's last
    // entry; a missing section is added at the end of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "TRUE" / "FALSE"

    // The section's entries as written, in file order; comments and blank lines left out.
    QStringList sectionLines(const QString &section) const;
    QStringList sectionNames() const;

private:
    struct Section {
        QString name;      // empty for the lines before the first section header
        bool headed = false;
        QStringList lines; // the lines after the header, as read
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static bool isEntry(const QString &line);
    static qsizetype findKeyLine(const Section &section, const QString &key);

    QList<Section> m_sections;
};
