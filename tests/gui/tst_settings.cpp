// The settings file as the window reads and writes it.
#include "OffscreenScreen.h"
#include "RegistryWindow.h"
#include "WindowFixture.h"
#include "gate/dmTollward.h"
#include "util/IniFile.h"
#include "util/mrvnzUtils.h"
#include "widgets/DesignedSize.h"
#include "widgets/Palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTableView>

namespace {

QByteArray encode(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

public:
    // Room for the window's designed place in every font tried here.
    static void initMain() { UseOffscreenScreen(3840, 2160); }

private slots:
    void firstStartWithoutSettingsFile();
    void handEditedContentSurvivesARun();
    void utf16FileIsReadAndWrittenBackAsUtf16_data();
    void utf16FileIsReadAndWrittenBackAsUtf16();
    void unreadableFileIsLeftAsItWas_data();
    void unreadableFileIsLeftAsItWas();
    void fileThatTurnsUnreadableDuringTheRunIsNotWritten();
    void blanksAroundTheEqualsSign();
    void countryBoxReadFromTheFile_data();
    void countryBoxReadFromTheFile();
    void windowPosition_data();
    void windowPosition();
    void layoutKeysRestoreAndSave();
    void passwordsAreStoredRotated();
    void registryFetchUsesTheSettings();
    void prefixIndex_data();
    void prefixIndex();
    void countrySwitchByAClick();
    void feeRepairAfterLoading_data();
    void feeRepairAfterLoading();
    void feeBoxValidatedOnLeaving_data();
    void feeBoxValidatedOnLeaving();
    void identificationAndCarRegistrationRules();
    void miscSettingsAreApplied();
};

void TestSettings::firstStartWithoutSettingsFile()
{
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(!control<QCheckBox>(w, "cbAustralia")->isChecked());
    QCOMPARE(control<QLineEdit>(w, "ledAdultEventMembershipFee")->text(), QStringLiteral("2.00"));
    QCOMPARE(control<QLineEdit>(w, "ledChildEventMembershipFee")->text(), QStringLiteral("0.00"));
    QCOMPARE(control<QComboBox>(w, "cbxPrefix")->currentText(), QStringLiteral("A"));
    QVERIFY(control<QLineEdit>(w, "edTollward")->text().isEmpty());
    QVERIFY(control<QLabel>(w, "lblTollward")->styleSheet().contains(Palette::ToDo.name()));
    QCOMPARE(w.geometry().size(), QSize(DesignedSize(1066, w.font()), DesignedSize(577, w.font())));
    const int paidWidth = control<QTableView>(w, "grReg")->columnWidth(8);
    const QFont font = w.font();
    QCOMPARE(w.pos(), QPoint(453, 197));
    QVERIFY(control<QTableView>(w, "grReg")->isColumnHidden(5));
    QVERIFY(!control<QPushButton>(w, "btnIndemnity")->isVisible());
    QVERIFY(!QFile::exists(f.defaultSettingsFile()));
    f.close();

    const IniFile ini = IniFile::load(f.defaultSettingsFile());
    QCOMPARE(ini.sectionNames(), (QStringList{QStringLiteral("RegistryColumns"), QStringLiteral("BookingColumns"),
                                              QStringLiteral("MiscSettings"), QStringLiteral("TfmTollwardMain")}));
    // The designed sizes in the window's font.
    const auto stored = [&ini](const char *section, const char *key) {
        return ini.readInteger(QLatin1String(section), QLatin1String(key), 0);
    };
    QCOMPARE(stored("RegistryColumns", "Col8"), paidWidth);
    QCOMPARE(stored("RegistryColumns", "Col5"), DesignedSize(44, font));
    QCOMPARE(stored("BookingColumns", "Col6"), DesignedSize(62, font));
    QCOMPARE(stored("MiscSettings", "TopPanelHeight"), DesignedSize(140, font));
    QCOMPARE(stored("MiscSettings", "RegistryGridWidth"), DesignedSize(398, font));
    QCOMPARE(stored("MiscSettings", "DetailsPanelWidth"), DesignedSize(411, font));
    QVERIFY(!ini.hasKey(QStringLiteral("MiscSettings"), QStringLiteral("FetchUser")));
    const QString window = QStringLiteral("TfmTollwardMain");
    QCOMPARE(ini.readString(window, QStringLiteral("WindowPos")),
             QStringLiteral("197,453,%1,%2").arg(DesignedSize(577, font)).arg(DesignedSize(1066, font)));
    QCOMPARE(ini.readString(window, QStringLiteral("UniqueSignInIDPrefix")), QStringLiteral("0"));
    QVERIFY(ini.hasKey(window, QStringLiteral("ReportPath")));
    QVERIFY(ini.hasKey(window, QStringLiteral("VellarnPath")));
    QCOMPARE(ini.readString(window, QStringLiteral("cbAustralia")), QStringLiteral("FALSE"));
    QCOMPARE(ini.readString(window, QStringLiteral("ledAdultEventMembershipFee")), QStringLiteral("2.00"));
    QCOMPARE(ini.readString(window, QStringLiteral("edTollward")), QString());
    QVERIFY(ini.hasKey(window, QStringLiteral("cbPassive")));
    QVERIFY(ini.hasKey(window, QStringLiteral("edFTPPassword")));
    // The settings file's bytes are CR LF lines.
    const QByteArray bytes = ReadFileBytes(f.defaultSettingsFile());
    QCOMPARE(bytes.count("\r\n"), bytes.count("\n"));
}

void TestSettings::handEditedContentSurvivesARun()
{
    WindowFixture f;
    const QByteArray rules = "; rules kept by hand\r\n[Transforms]\r\nSplit Name=Full Name, ,First Name,Last Name\r\n"
                             "; second rule switched off\r\n;Drop=Notes\r\n\r\n[ActionFields]\r\n"
                             "Action1=Dietary (OPTIONAL),*,Diet: %s\r\nCar Reg=Rego,*,%s\r\n\r\n";
    const QByteArray window = "[TfmTollwardMain]\r\nedEventName=Midwinter 2025\r\nMy Own Key=kept as is \r\n"
                              "cbAustralia=TRUE\r\n";
    f.write(QStringLiteral("Tollward.INI"), rules + window);
    QVERIFY(f.start());
    QCOMPARE(f.window->Rules().Transforms, QStringList{QStringLiteral("Split Name=Full Name, ,First Name,Last Name")});
    QCOMPARE(f.window->Rules().ActionFields, (QStringList{QStringLiteral("Action1=Dietary (OPTIONAL),*,Diet: %s"),
                                                          QStringLiteral("Car Reg=Rego,*,%s")}));
    QVERIFY(f.window->Rules().RowSelections.isEmpty());
    QCOMPARE(control<QLineEdit>(*f.window, "edEventName")->text(), QStringLiteral("Midwinter 2025"));
    f.close();

    const QByteArray after = ReadFileBytes(f.defaultSettingsFile());
    QVERIFY2(after.startsWith(rules), after.constData());
    QVERIFY(after.contains("\r\nMy Own Key=kept as is \r\n"));
    QVERIFY(after.contains("\r\nedEventName=Midwinter 2025\r\n"));
}

void TestSettings::utf16FileIsReadAndWrittenBackAsUtf16_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("little endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("big endian") << int(QStringConverter::Utf16BE);
}

void TestSettings::utf16FileIsReadAndWrittenBackAsUtf16()
{
    QFETCH(int, encoding);
    const auto utf16 = QStringConverter::Encoding(encoding);
    WindowFixture f;
    const QString rules = QStringLiteral(
        "; saved as Unicode text\r\n[Transforms]\r\nCombineColumns1=Full Name,First Name,Last Name\r\n\r\n"
        "[ActionFields]\r\nAction1=Dietary (OPTIONAL),*,Di\u00e4t: %s\r\n\r\n"
        "[BookingGridFields]\r\nMundane Name=Full Name\r\nMRV Name=Society Name\r\n\r\n");
    const QString window = QStringLiteral("[TfmTollwardMain]\r\nedEventName=Midwinter \u014Ctaki \u20ac\r\n"
                                          "cbAustralia=TRUE\r\n");
    f.write(QStringLiteral("Tollward.INI"), encode(rules + window, utf16));
    QVERIFY(f.start());
    QCOMPARE(control<QLineEdit>(*f.window, "edEventName")->text(), QStringLiteral("Midwinter \u014Ctaki \u20ac"));
    QVERIFY(control<QCheckBox>(*f.window, "cbAustralia")->isChecked());
    QCOMPARE(f.window->Rules().Transforms,
             QStringList{QStringLiteral("CombineColumns1=Full Name,First Name,Last Name")});
    QCOMPARE(f.window->Rules().ActionFields, QStringList{QStringLiteral("Action1=Dietary (OPTIONAL),*,Di\u00e4t: %s")});
    QCOMPARE(f.window->Rules().BookingGridFields,
             (QStringList{QStringLiteral("Mundane Name=Full Name"), QStringLiteral("MRV Name=Society Name")}));
    QCOMPARE(f.prompter.texts(FakePrompter::Error), QStringList{});
    f.close();

    const QByteArray after = ReadFileBytes(f.defaultSettingsFile());
    QVERIFY(after.startsWith(utf16 == QStringConverter::Utf16LE ? "\xff\xfe" : "\xfe\xff"));
    QCOMPARE(after.size() % 2, 0);
    QStringDecoder decoder(utf16, QStringConverter::Flag::Stateless);
    const QString text = decoder(after);
    QVERIFY(!decoder.hasError());
    QVERIFY2(text.startsWith(rules), qPrintable(text));
    QCOMPARE(text.count(QLatin1String("[TfmTollwardMain]")), 1);
    QVERIFY(text.contains(QStringLiteral("\r\nedEventName=Midwinter \u014Ctaki \u20ac\r\n")));
    QVERIFY(text.contains(QLatin1String("\r\nWindowPos=")));
    QCOMPARE(text.count(u'\n'), text.count(QLatin1String("\r\n")));
}

void TestSettings::unreadableFileIsLeftAsItWas_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("UTF-16 cut off half-way through a character") << false;
    QTest::newRow("a folder of the settings file's name") << true;
}

void TestSettings::unreadableFileIsLeftAsItWas()
{
    QFETCH(bool, folder);
    WindowFixture f;
    const QString text = QStringLiteral("[TfmTollwardMain]\r\nedEventName=Midwinter\r\ncbAustralia=TRUE\r\n"
                                        "[BookingGridFields]\r\nMundane Name=Name\r\n");
    const QByteArray bytes = encode(text, QStringConverter::Utf16LE).chopped(1);
    if (folder)
        QVERIFY(QDir().mkdir(f.defaultSettingsFile()));
    else
        f.write(QStringLiteral("Tollward.INI"), bytes);
    QVERIFY(f.start());
    // Told once, at start, naming the file.
    const QStringList warnings = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.filter(QLatin1String("settings file")).size(), 1);
    QVERIFY(warnings.filter(QLatin1String("settings file"))[0].contains(f.defaultSettingsFile()));
    QVERIFY(warnings.filter(QLatin1String("settings file"))[0].contains(QLatin1String("will NOT change")));
    QVERIFY(control<QLineEdit>(*f.window, "edEventName")->text().isEmpty());
    QVERIFY(!control<QCheckBox>(*f.window, "cbAustralia")->isChecked());
    QVERIFY(f.window->Rules().BookingGridFields.isEmpty());
    f.prompter.clear();
    control<QLineEdit>(*f.window, "edEventName")->setText(QStringLiteral("Typed during the run"));
    f.close();

    QCOMPARE(f.prompter.count(), 0);
    if (folder)
        QVERIFY(QFileInfo(f.defaultSettingsFile()).isDir());
    else
        QCOMPARE(ReadFileBytes(f.defaultSettingsFile()), bytes);
}

void TestSettings::fileThatTurnsUnreadableDuringTheRunIsNotWritten()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nedEventName=Midwinter\r\n");
    QVERIFY(f.start());
    QCOMPARE(control<QLineEdit>(*f.window, "edEventName")->text(), QStringLiteral("Midwinter"));
    // Replaced by hand with a copy cut short while the program ran.
    const QString text = QStringLiteral("[Transforms]\r\nMatchReplace1=$x,y\r\n");
    const QByteArray broken = encode(text, QStringConverter::Utf16BE).chopped(1);
    f.write(QStringLiteral("Tollward.INI"), broken);
    f.close();
    QCOMPARE(ReadFileBytes(f.defaultSettingsFile()), broken);
    const QStringList errors = f.prompter.texts(FakePrompter::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].contains(QLatin1String("not changed")));
}

void TestSettings::blanksAroundTheEqualsSign()
{
    WindowFakes fakes;
    TdmGate gate(fakes.prompter, fakes.shell); // outlives the window
    WindowFixture f(fakes);
    const QByteArray rules = "[BookingGridFields]\r\nMundane Name = First Name[+]Last Name\r\n"
                             "MRV Name = Society Name\r\nMember Number\t=\tMember No\r\nBooking Type = Ticket \r\n"
                             "Age Category = Age\r\nEmail = E-mail\r\nBooking ID = Booking ID\r\n";
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\ncbHideSignIns = TRUE\r\n"
                                            "edRawBookingsInfo = b.csv\r\nedEventName =  Midwinter 2025 \r\n"
                                                + rules);
    f.write(QStringLiteral("b.csv"), "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
                                     "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org\r\n");
    f.clock.time = QDateTime::currentDateTime().addDays(1); // the file is not from the future
    TfmTollwardMain &w = f.create();
    w.SetGateModule(&gate);
    w.show();
    QVERIFY(QTest::qWaitFor([&] { return w.Started(); }, 5000));
    QCOMPARE(f.prompter.texts(FakePrompter::Warning) + f.prompter.texts(FakePrompter::Error), QStringList{});
    QVERIFY(control<QCheckBox>(w, "cbHideSignIns")->isChecked());
    QCOMPARE(control<QLineEdit>(w, "edRawBookingsInfo")->text(), QStringLiteral("b.csv"));
    QCOMPARE(control<QLineEdit>(w, "edEventName")->text(), QStringLiteral("Midwinter 2025"));
    QCOMPARE(gate.cdsBookings.RecordCount(), 1);
    const auto field = [&gate](const char *name) {
        return gate.cdsBookings.FieldByName(QLatin1String(name)).AsString();
    };
    QCOMPARE(field("Mundane Name"), QStringLiteral("Ann Smith"));
    QCOMPARE(field("Member Number"), QStringLiteral("4123"));
    f.close();

    // What the program writes takes the form key=value; the rules stay as the steward wrote them.
    const QByteArray after = ReadFileBytes(f.defaultSettingsFile());
    QVERIFY2(after.startsWith("[TfmTollwardMain]\r\ncbHideSignIns=TRUE\r\nedRawBookingsInfo=b.csv\r\n"
                              "edEventName=Midwinter 2025\r\n"),
             after.constData());
    QVERIFY(after.contains("\r\n" + rules));
}

void TestSettings::countryBoxReadFromTheFile_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("australia");
    QTest::newRow("TRUE reads as checked") << "TRUE" << true;
    QTest::newRow("true in lower case reads as checked") << "true" << true;
    QTest::newRow("yes reads as unchecked") << "yes" << false;
    QTest::newRow("FALSE reads as unchecked") << "FALSE" << false;
}

void TestSettings::countryBoxReadFromTheFile()
{
    QFETCH(QString, stored);
    QFETCH(bool, australia);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\ncbAustralia=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QCOMPARE(control<QCheckBox>(w, "cbAustralia")->isChecked(), australia);
    // Loading does not run the country defaults; the fee repair fills the missing fees.
    QVERIFY(!control<QCheckBox>(w, "cbIDRequired")->isChecked());
    QCOMPARE(control<QLineEdit>(w, "ledAdultEventMembershipFee")->text(),
             australia ? QStringLiteral("10.00") : QStringLiteral("2.00"));
    QCOMPARE(control<QLineEdit>(w, "ledChildEventMembershipFee")->text(),
             australia ? QStringLiteral("5.00") : QStringLiteral("0.00"));
    QCOMPARE(control<QTableView>(w, "grReg")->isColumnHidden(5), !australia);
    QCOMPARE(control<QPushButton>(w, "btnIndemnity")->isVisible(), australia);
}

void TestSettings::windowPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected"); // left, top, width, height
    QTest::newRow("four parts set top, left, height and width") << "10,20,500,900" << QRect(20, 10, 900, 500);
    const int width = DesignedSize(1066, QApplication::font());
    const int height = DesignedSize(577, QApplication::font());
    QTest::newRow("three parts are ignored") << "10,20,300" << QRect(453, 197, width, height);
    QTest::newRow("a part that is not a number keeps that coordinate") << "10,20,x,900" << QRect(20, 10, 900, height);
    QTest::newRow("an empty value is ignored") << "" << QRect(453, 197, width, height);
}

void TestSettings::windowPosition()
{
    QFETCH(QString, stored);
    QFETCH(QRect, expected);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nWindowPos=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(QRect(f.window->pos(), f.window->size()), expected);
    f.close();
    const QString saved = IniFile::load(f.defaultSettingsFile())
                              .readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("WindowPos"));
    QCOMPARE(saved, QStringLiteral("%1,%2,%3,%4")
                        .arg(expected.top())
                        .arg(expected.left())
                        .arg(expected.height())
                        .arg(expected.width()));
}

void TestSettings::layoutKeysRestoreAndSave()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"),
            "[BookingColumns]\r\nCol0=120\r\nCol3=0\r\nCol6=junk\r\n[RegistryColumns]\r\nCol5=60\r\n"
            "[MiscSettings]\r\nTopPanelHeight=200\r\nRegistryGridWidth=450\r\nDetailsPanelWidth=300\r\n"
            "FetchUser=gate1\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QHeaderView *book = control<QTableView>(w, "grBook")->horizontalHeader();
    QCOMPARE(book->sectionSize(0), 120);
    QCOMPARE(book->sectionSize(3), DesignedSize(83, w.font()));
    QCOMPARE(book->sectionSize(6), DesignedSize(62, w.font()));
    const QFont font = w.font();
    QCOMPARE(control(w, "pnlTop")->height(), 200);
    QCOMPARE(control(w, "pnlRegistry")->width(), 450);
    QCOMPARE(control(w, "pnlDetails")->width(), 300);
    // The panels keep their sizes when the window changes size.
    w.resize(1200, 700);
    QTRY_COMPARE(control(w, "pnlTop")->height(), 200);
    QCOMPARE(control(w, "pnlRegistry")->width(), 450);
    QCOMPARE(control(w, "pnlDetails")->width(), 300);
    book->resizeSection(1, 77);
    f.close();

    const IniFile ini = IniFile::load(f.defaultSettingsFile());
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col0")), QStringLiteral("120"));
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col1")), QStringLiteral("77"));
    QCOMPARE(ini.readInteger(QStringLiteral("BookingColumns"), QStringLiteral("Col3"), 0), DesignedSize(83, font));
    // The Minor column is hidden for New Zealand but keeps its width.
    QCOMPARE(ini.readString(QStringLiteral("RegistryColumns"), QStringLiteral("Col5")), QStringLiteral("60"));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("TopPanelHeight")), QStringLiteral("200"));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("FetchUser")), QStringLiteral("gate1"));
}

void TestSettings::passwordsAreStoredRotated()
{
    WindowFixture f;
    const QString secret = QStringLiteral("Hunter2 pw");
    const QString stored = RotateChars(secret, PasswordRotationOffset);
    QVERIFY(stored != secret);
    f.write(QStringLiteral("Tollward.INI"), "[MiscSettings]\r\nFetchPwd=" + stored.toUtf8()
                                                + "\r\n[TfmTollwardMain]\r\nedMailPassword=" + stored.toUtf8()
                                                + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(control<QLineEdit>(*f.window, "edMailPassword")->text(), secret);
    control<QLineEdit>(*f.window, "edFTPPassword")->setText(QStringLiteral("ftp secret"));
    f.close();
    const IniFile ini = IniFile::load(f.defaultSettingsFile());
    const QString window = QStringLiteral("TfmTollwardMain");
    QCOMPARE(ini.readString(window, QStringLiteral("edMailPassword")), stored);
    QCOMPARE(ini.readString(window, QStringLiteral("edFTPPassword")),
             RotateChars(QStringLiteral("ftp secret"), PasswordRotationOffset));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("FetchPwd")), stored);
}

void TestSettings::prefixIndex_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("letter");
    QTest::newRow("index 2 chooses C") << "2"
                                       << "C";
    QTest::newRow("index 3 chooses D") << "3"
                                       << "D";
    QTest::newRow("an index past the list chooses A") << "4"
                                                      << "A";
    QTest::newRow("a negative index chooses A") << "-1"
                                                << "A";
    QTest::newRow("text chooses A") << "B"
                                    << "A";
}

void TestSettings::prefixIndex()
{
    QFETCH(QString, stored);
    QFETCH(QString, letter);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nUniqueSignInIDPrefix=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(control<QComboBox>(*f.window, "cbxPrefix")->currentText(), letter);
    control<QComboBox>(*f.window, "cbxPrefix")->setCurrentIndex(1);
    QCOMPARE(control<QComboBox>(*f.window, "cbxPrefix")->currentText(), QStringLiteral("B"));
    f.close();
    QCOMPARE(IniFile::load(f.defaultSettingsFile())
                 .readString(QStringLiteral("TfmTollwardMain"), QStringLiteral("UniqueSignInIDPrefix")),
             QStringLiteral("1"));
}

void TestSettings::countrySwitchByAClick()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"),
            "[TfmTollwardMain]\r\nledAdultEventMembershipFee=7.50\r\nledChildEventMembershipFee=3\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QCOMPARE(control<QLineEdit>(w, "ledAdultEventMembershipFee")->text(), QStringLiteral("7.50"));
    QTest::mouseClick(control<QCheckBox>(w, "cbAustralia"), Qt::LeftButton, {},
                      QPoint(6, control<QCheckBox>(w, "cbAustralia")->height() / 2));
    QVERIFY(control<QCheckBox>(w, "cbAustralia")->isChecked());
    QVERIFY(control<QCheckBox>(w, "cbIDRequired")->isChecked());
    QCOMPARE(control<QLineEdit>(w, "ledAdultEventMembershipFee")->text(), QStringLiteral("10.00"));
    QCOMPARE(control<QLineEdit>(w, "ledChildEventMembershipFee")->text(), QStringLiteral("5.00"));
    QVERIFY(!control<QTableView>(w, "grReg")->isColumnHidden(5));
    QTest::mouseClick(control<QCheckBox>(w, "cbAustralia"), Qt::LeftButton, {},
                      QPoint(6, control<QCheckBox>(w, "cbAustralia")->height() / 2));
    QVERIFY(!control<QCheckBox>(w, "cbIDRequired")->isChecked());
    QCOMPARE(control<QLineEdit>(w, "ledAdultEventMembershipFee")->text(), QStringLiteral("2.00"));
    QCOMPARE(control<QLineEdit>(w, "ledChildEventMembershipFee")->text(), QStringLiteral("0.00"));
    QVERIFY(control<QTableView>(w, "grReg")->isColumnHidden(5));
}

void TestSettings::feeRepairAfterLoading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an amount is kept as written") << "3.5"
                                                  << "3.5";
    QTest::newRow("zero is a valid amount") << "0"
                                            << "0";
    QTest::newRow("an empty fee takes the default") << ""
                                                    << "2.00";
    QTest::newRow("a negative fee takes the default") << "-1"
                                                      << "2.00";
    QTest::newRow("text takes the default") << "ten"
                                            << "2.00";
    QTest::newRow("inf is no amount and takes the default") << "inf"
                                                            << "2.00";
    QTest::newRow("an exponent is no amount and takes the default") << "1e2"
                                                                    << "2.00";
}

void TestSettings::feeRepairAfterLoading()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"),
            "[TfmTollwardMain]\r\nledAdultEventMembershipFee=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(control<QLineEdit>(*f.window, "ledAdultEventMembershipFee")->text(), shown);
    QCOMPARE(control<QLineEdit>(*f.window, "ledChildEventMembershipFee")->text(), QStringLiteral("0.00"));
    QCOMPARE(f.prompter.count(), 0);
}

void TestSettings::feeBoxValidatedOnLeaving_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("an amount passes") << "12.5" << true;
    QTest::newRow("text is refused") << "abc" << false;
    QTest::newRow("an empty box is refused") << "" << false;
    QTest::newRow("a negative amount is refused") << "-2" << false;
    QTest::newRow("inf is refused") << "inf" << false;
}

void TestSettings::feeBoxValidatedOnLeaving()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    WindowFixture f;
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    control<QTabWidget>(w, "PageControl")->setTabVisible(1, true);
    control<QTabWidget>(w, "PageControl")->setCurrentWidget(control<QWidget>(w, "Setup"));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    control<QLineEdit>(w, "ledChildEventMembershipFee")->setFocus();
    QTRY_VERIFY(control<QLineEdit>(w, "ledChildEventMembershipFee")->hasFocus());
    control<QLineEdit>(w, "ledChildEventMembershipFee")->setText(typed);
    control<QLineEdit>(w, "edEventName")->setFocus();
    QTest::qWait(20);
    if (valid) {
        QCOMPARE(f.prompter.count(), 0);
        QVERIFY(control<QLineEdit>(w, "edEventName")->hasFocus());
    } else {
        QCOMPARE(f.prompter.texts(FakePrompter::Warning), QStringList{QStringLiteral("Please enter a valid amount")});
        QTRY_VERIFY(control<QLineEdit>(w, "ledChildEventMembershipFee")->hasFocus());
    }
}

void TestSettings::identificationAndCarRegistrationRules()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"),
            "[TfmTollwardMain]\r\ncbIDRequired=TRUE\r\ncbCollectCarRegistrations=TRUE\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(control<QGroupBox>(w, "rgIDMethod")->font().bold());
    QVERIFY(control<QLineEdit>(w, "ledNumberplate")->isVisible());
    QWidget *workArea = control(w, "pnlSpecial");
    workArea->layout()->activate();
    // One row: the car registration, then the gate notes.
    const QPoint plateBox = control<QLineEdit>(w, "ledNumberplate")->parentWidget()->mapTo(workArea, QPoint());
    QCOMPARE(control<QLineEdit>(w, "ledGateNotes")->mapTo(workArea, QPoint()).y(),
             control<QLineEdit>(w, "ledNumberplate")->mapTo(workArea, QPoint()).y());
    QVERIFY(control<QLineEdit>(w, "ledGateNotes")->parentWidget()->mapTo(workArea, QPoint()).x() > plateBox.x());

    control<QCheckBox>(w, "cbIDRequired")->setChecked(false);
    QVERIFY(!control<QGroupBox>(w, "rgIDMethod")->font().bold());
    control<QCheckBox>(w, "cbCollectCarRegistrations")->setChecked(false);
    QVERIFY(!control<QLineEdit>(w, "ledNumberplate")->isVisible());
    workArea->layout()->activate();
    QCOMPARE(control<QLineEdit>(w, "ledGateNotes")->parentWidget()->mapTo(workArea, QPoint()),
             plateBox); // its place in the row
}

void TestSettings::miscSettingsAreApplied()
{
    WindowFixture f;
    // "Backups" as a file makes the backup fail; its message quotes the support address.
    f.write(QStringLiteral("Backups"), "not a folder");
    f.write(QStringLiteral("Tollward.INI"), "[MiscSettings]\r\nSupportEmail=gate-help@example.net\r\n"
                                            "RegistryHostNZ=127.0.0.1:9443\r\n");
    QVERIFY(f.start());
    const QStringList warnings = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].contains(QLatin1String("contact gate-help@example.net - we'll help!")));
}

void TestSettings::registryFetchUsesTheSettings()
{
    RegistryWindow w;
    const QString secret = QStringLiteral("Hunter2 pw");
    w.f.write(QStringLiteral("Tollward.INI"), "[MiscSettings]\r\nRegistryHostNZ=127.0.0.1:9443\r\nFetchUser=gate1\r\n"
                                              "FetchPwd="
                                                  + RotateChars(secret, PasswordRotationOffset).toUtf8() + "\r\n");
    QVERIFY(w.start({QStringLiteral("FETCH")}));
    // The host named in the file, the other country's by default; the user and the
    // password as they were before the file's rotation.
    QCOMPARE(w.http.requests.size(), 2);
    QVERIFY2(w.http.requests[0].url.startsWith(QLatin1String("https://registry.mrv.org.au/")),
             qPrintable(w.http.requests[0].url));
    QVERIFY2(w.http.requests[1].url.startsWith(QLatin1String("https://127.0.0.1:9443/")),
             qPrintable(w.http.requests[1].url));
    for (const HttpRequest &request : std::as_const(w.http.requests)) {
        QCOMPARE(request.userName, QStringLiteral("gate1"));
        QCOMPARE(request.password, secret);
    }
    w.close();
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
