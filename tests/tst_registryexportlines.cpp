// The lines of the registry export, value by value: every value in double quotes with its
// double quotes doubled, dates in the export's format, date-times with their time unless it
// is midnight, and the texts of values that many members share kept apart per value.
#include "registry/RegistryExport.h"
#include "registry/RegistrySchema.h"

#include <QTest>

namespace {

// The value of one field in each exported line after the header, as written.
QStringList written(const QStringList &lines, const QString &field)
{
    const QStringList header = lines.value(0).split(u',');
    const int column = int(header.indexOf(u'"' + field + u'"'));
    QStringList values;
    for (const QString &line : lines.mid(1)) {
        // Test values hold no comma, so the line splits at its separators.
        values << line.split(u',').value(column);
    }
    return values;
}

} // namespace

class TestRegistryExportLines : public QObject {
    Q_OBJECT

private slots:
    void valuesAsWritten_data();
    void valuesAsWritten();
};

void TestRegistryExportLines::valuesAsWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("values"); // as SetAsString takes them, one member each
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a date-time with its time, one at midnight without")
        << "Transaction Date" << QStringList{"01/06/2025 10:15:30", "01/06/2025", "02/06/2025 00:00:01"}
        << QStringList{"\"01/06/25 10:15:30\"", "\"01/06/25\"", "\"02/06/25 00:00:01\""};
    QTest::newRow("dates many members share, and others")
        << "Expiry Month" << QStringList{"31/12/2026", "31/12/2026", "01/01/2027", "31/12/2026", ""}
        << QStringList{"\"31/12/26\"", "\"31/12/26\"", "\"01/01/27\"", "\"31/12/26\"", "\"\""};
    QTest::newRow("amounts, the same one twice") << "Amount Due" << QStringList{"12.5", "-3", "12.5", "0.1", ""}
                                                 << QStringList{"\"12.5\"", "\"-3\"", "\"12.5\"", "\"0.1\"", "\"\""};
    QTest::newRow("member numbers") << "Member Number" << QStringList{"101", "-7", ""}
                                    << QStringList{"\"101\"", "\"-7\"", "\"\""};
    QTest::newRow("booleans") << "Under 18" << QStringList{"True", "False", ""}
                              << QStringList{"\"True\"", "\"False\"", "\"\""};
    QTest::newRow("double quotes at the ends and alone")
        << "MRV Name" << QStringList{"\"Ann\"", "\"", "Bob \"B\" Bold", "plain"}
        << QStringList{"\"\"\"Ann\"\"\"", "\"\"\"\"", "\"Bob \"\"B\"\" Bold\"", "\"plain\""};
    QTest::newRow("values a spreadsheet would run as formulas get an apostrophe")
        << "MRV Name" << QStringList{"=1+1", "+61 400", "@SUM(A1)", "-cmd", "-2+3", "a=b"}
        << QStringList{"\"'=1+1\"", "\"'+61 400\"", "\"'@SUM(A1)\"", "\"'-cmd\"", "\"'-2+3\"", "\"a=b\""};
}

void TestRegistryExportLines::valuesAsWritten()
{
    QFETCH(QString, field);
    QFETCH(QStringList, values);
    QFETCH(QStringList, expected);
    TClientDataSet members;
    DeclareRegistryFields(members, true);
    members.CreateDataSet();
    int number = 1;
    for (const QString &value : values) {
        members.Append();
        if (field != u"Member Number")
            members.FieldByName(QStringLiteral("Member Number")).SetAsInteger(number++);
        members.FieldByName(QStringLiteral("Last Name")).SetAsString(QStringLiteral("Smith"));
        members.FieldByName(field).SetAsString(value);
        members.Post();
    }
    const QStringList lines = RegistryExportLines(members, QStringLiteral("dd/mm/yy"));
    QCOMPARE(lines.size(), values.size() + 1);
    QCOMPARE(written(lines, field), expected);
}

QTEST_GUILESS_MAIN(TestRegistryExportLines)
#include "tst_registryexportlines.moc"
