#include "mrvnzUtils.h"

#include "mrvaUtils.h"
#include "platform/Prompter.h"
#include "platform/TollwardError.h"
#include "table/TClientDataSet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>

namespace {

QByteArray &scrambleKey()
{
    static QByteArray key = QByteArray::fromHex("5C0EA731");
    return key;
}

QString &supportEmail()
{
    static QString address = QStringLiteral("tollward-support@example.org");
    return address;
}

constexpr char16_t LegacyMarker = 26; // first character of a rotated legacy ".xml" file

QByteArray readWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw TollwardError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TollwardError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return bytes;
}

QByteArray legacyXmlContent(const QString &xmlFileName)
{
    QStringList lines = ReadTextFileLines(xmlFileName);
    if (!lines.isEmpty() && !lines.front().isEmpty() && lines.front().front() == QChar(LegacyMarker)) {
        lines.front().remove(0, 1);
        for (QString &line : lines)
            line = RotateChars(line, -LegacyRotationOffset);
    }
    return JoinLines(lines).toUtf8();
}

QString loadFailureMessage(const QString &fileName)
{
    const QString head = QStringLiteral("Unable to load the contents of: \r\n") + fileName + QStringLiteral("\r\n\r\n");
    if (ContainsTextNoCase(u"members", fileName))
        return head + QStringLiteral("That means there is a fatal problem with Registry data in that file.\r\n\r\n")
               + QStringLiteral(
                   "Please exit this program, rename that file (to create a backup), restart, then recover\r\n")
               + QStringLiteral("the data by doing a full Fetch from the Registry server. Then continue per usual.");
    return head + QStringLiteral("That means there is a fatal problem with Gate records in that file.\r\n\r\n")
           + QStringLiteral("Please exit this program, rename that file (to create a backup), restart,\r\n")
           + QStringLiteral("then continue per usual. Send the backup to the Tollward team: ") + SupportEmail();
}

} // namespace

void SetScrambleKey(const QByteArray &key)
{
    // An empty key would leave nothing to combine with; keep the default instead.
    scrambleKey() = key.isEmpty() ? QByteArray::fromHex("5C0EA731") : key;
}

QByteArray ScrambleKey()
{
    return scrambleKey();
}

namespace {
// The registry file is tens of megabytes and is written at every exit: XOR a word at a
// time for the usual 4-byte key instead of taking a remainder per byte.
void scrambleInPlace(QByteArray &bytes)
{
    const QByteArray &key = scrambleKey();
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype p = 0;
    if (key.size() == 4) {
        quint32 word;
        std::memcpy(&word, key.constData(), 4);
        for (; p + 4 <= size; p += 4) {
            quint32 chunk;
            std::memcpy(&chunk, data + p, 4);
            chunk ^= word;
            std::memcpy(data + p, &chunk, 4);
        }
    }
    const qsizetype keyLength = key.size();
    for (qsizetype k = p % keyLength; p < size; ++p) {
        data[p] = char(data[p] ^ key[k]);
        if (++k == keyLength)
            k = 0;
    }
}
} // namespace

QByteArray ScrambleBytes(const QByteArray &bytes)
{
    QByteArray result = bytes;
    scrambleInPlace(result);
    return result;
}

void SetSupportEmail(const QString &address)
{
    supportEmail() = address;
}

QString SupportEmail()
{
    return supportEmail();
}

QByteArray TableFileBytes(const TClientDataSet &table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    table.SaveToStream(buffer);
    buffer.close();
    QByteArray bytes = buffer.data();
    buffer.setData(QByteArray()); // the only reference, so scrambling does not copy it
    scrambleInPlace(bytes);
    return bytes;
}

void SaveTableFile(const TClientDataSet &table, const QString &fileName)
{
    WriteFileAtomically(fileName, TableFileBytes(table));
}

namespace {
void loadContent(TClientDataSet &table, QByteArray &content, const QString &fileName, Prompter &prompter)
{
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    try {
        table.LoadFromStream(buffer);
    } catch (const TollwardError &) {
        table.Close();
        prompter.error(loadFailureMessage(fileName));
    }
}

QByteArray tableFileContent(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) // an error reaching the caller when the ".xml" file is missing too
        return legacyXmlContent(ChangeFileExt(fileName, QStringLiteral(".xml")));
    QByteArray content = readWholeFile(fileName);
    scrambleInPlace(content);
    return content;
}
} // namespace

TableFileRead ReadTableFile(const QString &fileName)
{
    TableFileRead read;
    try {
        read.content = tableFileContent(fileName);
    } catch (...) {
        read.failure = std::current_exception();
    }
    return read;
}

void LoadTableFileRead(TClientDataSet &table, TableFileRead read, const QString &fileName, Prompter &prompter)
{
    if (read.failure)
        std::rethrow_exception(read.failure);
    loadContent(table, read.content, fileName, prompter);
}

void LoadTableFile(TClientDataSet &table, const QString &fileName, Prompter &prompter)
{
    LoadTableFileRead(table, ReadTableFile(fileName), fileName, prompter);
}

void LoadTableFileBytes(TClientDataSet &table, QByteArray fileBytes, const QString &fileName, Prompter &prompter)
{
    scrambleInPlace(fileBytes);
    loadContent(table, fileBytes, fileName, prompter);
}

void LoadTableFileBytesOrThrow(TClientDataSet &table, QByteArray fileBytes)
{
    scrambleInPlace(fileBytes);
    QBuffer buffer(&fileBytes);
    buffer.open(QIODevice::ReadOnly);
    // A half-loaded table is never left open.
    auto closeOnFailure = qScopeGuard([&table] { table.Close(); });
    table.LoadFromStream(buffer);
    closeOnFailure.dismiss();
}

void LoadLegacyTableFile(TClientDataSet &table, const QString &xmlFileName, Prompter &prompter)
{
    QByteArray content = legacyXmlContent(xmlFileName);
    loadContent(table, content, xmlFileName, prompter);
}

bool IsTableFile(const QString &fileName)
{
    return TClientDataSet::IsTableData(tableFileContent(fileName));
}

bool IsLegacyTableFile(const QString &xmlFileName)
{
    return TClientDataSet::IsTableData(legacyXmlContent(xmlFileName));
}

void SaveLinesFile(const QStringList &lines, const QString &fileName)
{
    QByteArray bytes = JoinLines(lines).toUtf8();
    scrambleInPlace(bytes);
    WriteFileAtomically(fileName, bytes);
}

QStringList LoadLinesFile(const QString &fileName)
{
    return SplitLines(DecodeExternalText(ScrambleBytes(readWholeFile(fileName))));
}

QString RotateChars(const QString &text, int offset)
{
    constexpr int low = 47, high = 122, ring = high - low + 1;
    // Outside -75..75 the ring still applies, so every offset can be undone.
    const int k = ((offset % ring) + ring) % ring;
    QString result = text;
    for (QChar &ch : result) {
        const int c = ch.unicode();
        if (c < low || c > high)
            continue;
        int r = c + k;
        if (r > high)
            r -= ring;
        ch = QChar(char16_t(r));
    }
    return result;
}

namespace {

enum class XmlType { Integer, Text, Boolean, Date, DateTime, Amount, Memo };

struct XmlField {
    const char *name;
    XmlType type;
    int width;
};

QString fieldElement(const XmlField &f)
{
    const QString name = QString::fromLatin1(f.name);
    QString attrName = name;
    attrName.replace(u' ', u'_').replace(u'#', u'_');
    QString e = QStringLiteral("<FIELD");
    if (attrName != name)
        e += QStringLiteral(" fieldname=\"%1\"").arg(name);
    e += QStringLiteral(" attrname=\"%1\"").arg(attrName);
    switch (f.type) {
    case XmlType::Integer: e += QStringLiteral(" fieldtype=\"i4\""); break;
    case XmlType::Text: e += QStringLiteral(" fieldtype=\"string\" WIDTH=\"%1\"").arg(f.width); break;
    case XmlType::Boolean: e += QStringLiteral(" fieldtype=\"boolean\""); break;
    case XmlType::Date: e += QStringLiteral(" fieldtype=\"date\""); break;
    case XmlType::DateTime: e += QStringLiteral(" fieldtype=\"dateTime\""); break;
    case XmlType::Amount: e += QStringLiteral(" fieldtype=\"r8\" SUBTYPE=\"Money\""); break;
    case XmlType::Memo: e += QStringLiteral(" fieldtype=\"bin.hex\" SUBTYPE=\"Text\" WIDTH=\"1\""); break;
    }
    return e + QStringLiteral("/>");
}

QString fieldLine(std::initializer_list<XmlField> fields)
{
    QString line;
    for (const XmlField &f : fields)
        line += fieldElement(f);
    return line;
}

} // namespace

QStringList EmptyRegistryXmlLines(bool australian)
{
    using T = XmlType;
    QStringList lines;
    lines << QStringLiteral(
                 "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>")
                 + fieldLine({{"Member Number", T::Integer, 0}});
    lines << fieldLine({{"Last Name", T::Text, 35}, {"First Name", T::Text, 35}});
    lines << fieldLine({{"MRV Name", T::Text, 35}, {"Address 1", T::Text, 35}});
    lines << fieldLine({{"Address 2", T::Text, 35}, {"Suburb", T::Text, 35}, {"City", T::Text, 35}});
    lines << fieldLine({{"Postcode", T::Text, 5}, {"Occupation", T::Text, 35}, {"Telephone", T::Text, 35}});
    lines << fieldLine({{"Mobile", T::Text, 35}, {"Email", T::Text, 50}});
    lines << fieldLine({{"Group", T::Text, 35}, {"Print Vellarn", T::Boolean, 0}});
    lines << fieldLine({{"Expiry Month", T::Date, 0}, {"Use Email", T::Boolean, 0}});
    lines << fieldLine({{"Under 18", T::Boolean, 0}, {"Pay Via", T::Text, 15}, {"Transaction Date", T::DateTime, 0}});
    lines << fieldLine({{"Transaction #", T::Text, 15}, {"Amount Due", T::Amount, 0}});
    lines << fieldLine({{"Date Paid", T::Date, 0}, {"Last Action", T::Text, 20}});
    if (australian) {
        lines << fieldLine(
            {{"Vellarn Notice", T::Boolean, 0}, {"Card Printed", T::Boolean, 0}, {"Fetched", T::Boolean, 0}});
        lines << fieldLine({{"Unused", T::Boolean, 0}, {"Indemnity Date", T::Date, 0}, {"State", T::Text, 3}});
        lines << fieldLine({{"Sub Class", T::Text, 15}});
        lines << fieldLine({{"Minor DOB", T::Text, 10}});
        lines << fieldLine({{"Minor Parent Number", T::Integer, 0}});
        lines << fieldLine({{"Minor Parent Name", T::Text, 30}, {"Comment", T::Memo, 0}});
        lines << QStringLiteral("</FIELDS>");
    } else {
        lines << fieldLine({{"Card Printed", T::Boolean, 0}, {"Fetched", T::Boolean, 0}});
        lines << fieldLine({{"Seneschal", T::Boolean, 0}, {"Comment", T::Memo, 0}}) + QStringLiteral("</FIELDS>");
    }
    lines << QStringLiteral("<PARAMS LCID=\"1033\"/></METADATA><ROWDATA></ROWDATA></DATAPACKET>");
    return lines;
}
