#pragma once
// The settings file in the classic INI form, read and written by hand: the
// rule sections carry keys with spaces and hand-written comments that a
// general settings store would reorder or escape. Every line the program does
// not change is written back exactly as it was read, in the file's own encoding
// and line ends, since stewards edit it in whatever editor the gate computer has.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class IniFile {
public:
    // How the file's bytes were read, and so how they are written back.
    enum class Encoding { Utf8, Utf8WithBom, Windows1252, Utf16LE, Utf16BE };

    IniFile() = default;

    // A missing file reads as empty and becomes a new file (UTF-8, CR LF). A file
    // that exists but cannot be read or decoded also reads as empty, but is marked
    // unreadable and is never written over (save() refuses).
    static IniFile load(const QString &fileName);
    // UTF-16 LE or BE after its byte-order mark; otherwise UTF-8 when valid (a mark
    // dropped), else Windows-1252. An odd byte count after a UTF-16 mark, or a NUL
    // character (UTF-16 that lost its mark), makes the content unreadable.
    static IniFile fromBytes(const QByteArray &bytes);
    // Lines end with CR LF, LF or CR; the first line end found is the file's.
    static IniFile fromText(const QString &text);

    bool isReadable() const { return m_loadError.isEmpty(); }
    QString loadError() const { return m_loadError; } // why it could not be read; empty when it could
    Encoding encoding() const { return m_encoding; }

    // Lines joined with the file's line end; a last line keeps or lacks its end as read.
    QString toText() const;
    // In the encoding read. Windows-1252 text given a character it has no code for is
    // written as UTF-8 with a byte-order mark instead, so no character is lost.
    QByteArray toBytes() const;
    // Through a temporary file moved over the old one; TollwardError on failure and
    // for a file that could not be read.
    void save(const QString &fileName) const;

    // Section and key names compare ignoring ASCII case. A key is the text before the
    // first "=", its value the rest; blanks (spaces, tabs) around both are dropped,
    // as desktop INI readers do, so hand-written "key = value" lines read as meant.
    bool hasSection(const QString &section) const;
    bool hasKey(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal; text that is not an integer gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    // Replaces the key's first line in place by key=value, or adds it after the
    // section's last entry; a missing section is added at the end of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value); // "TRUE" / "FALSE"

    // The section's entries in file order as key=value, blanks around key and value
    // dropped (a line without "=" as the trimmed key); comments and blank lines left out.
    QStringList sectionLines(const QString &section) const;
    QStringList sectionNames() const;

private:
    struct Section {
        QString name; // empty for the lines before the first section header
        bool headed = false;
        QStringList lines; // the lines after the header, as read
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    static bool isEntry(const QString &line);
    static qsizetype findKeyLine(const Section &section, const QString &key);

    QList<Section> m_sections;
    Encoding m_encoding = Encoding::Utf8;
    QString m_lineEnd = QStringLiteral("\r\n");
    bool m_endsWithLineEnd = true;
    QString m_loadError;
};
