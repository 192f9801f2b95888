// The settings file as the window reads and writes it.
#include "WindowFixture.h"
#include "util/IniFile.h"
#include "util/mrvnzUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void firstStartWithoutSettingsFile();
    void handEditedContentSurvivesARun();
    void countryBoxReadFromTheFile_data();
    void countryBoxReadFromTheFile();
    void windowPosition_data();
    void windowPosition();
    void layoutKeysRestoreAndSave();
    void passwordsAreStoredRotated();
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
    QVERIFY(!w.cbAustralia->isChecked());
    QCOMPARE(w.ledAdultEventMembershipFee->text(), QStringLiteral("2.00"));
    QCOMPARE(w.ledChildEventMembershipFee->text(), QStringLiteral("0.00"));
    QCOMPARE(w.cbxPrefix->currentText(), QStringLiteral("A"));
    QVERIFY(w.edTollward->text().isEmpty());
    QVERIFY(w.lblTollward->styleSheet().contains(QLatin1String("red")));
    QCOMPARE(w.geometry().size(), QSize(1066, 577));
    QCOMPARE(w.pos(), QPoint(453, 197));
    QVERIFY(w.grReg->isColumnHidden(5));
    QVERIFY(!w.btnIndemnity->isVisible());
    QVERIFY(!QFile::exists(f.defaultSettingsFile()));
    f.close();

    const IniFile ini = IniFile::load(f.defaultSettingsFile());
    QCOMPARE(ini.sectionNames(), (QStringList{QStringLiteral("RegistryColumns"), QStringLiteral("BookingColumns"),
                                              QStringLiteral("MiscSettings"), QStringLiteral("TfmTollwardMain")}));
    QCOMPARE(ini.readString(QStringLiteral("RegistryColumns"), QStringLiteral("Col8")), QStringLiteral("46"));
    QCOMPARE(ini.readString(QStringLiteral("RegistryColumns"), QStringLiteral("Col5")), QStringLiteral("44"));
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col6")), QStringLiteral("62"));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("TopPanelHeight")), QStringLiteral("140"));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("RegistryGridWidth")), QStringLiteral("398"));
    QCOMPARE(ini.readString(QStringLiteral("MiscSettings"), QStringLiteral("DetailsPanelWidth")), QStringLiteral("411"));
    QVERIFY(!ini.hasKey(QStringLiteral("MiscSettings"), QStringLiteral("FetchUser")));
    const QString window = QStringLiteral("TfmTollwardMain");
    QCOMPARE(ini.readString(window, QStringLiteral("WindowPos")), QStringLiteral("197,453,577,1066"));
    QCOMPARE(ini.readString(window, QStringLiteral("UniqueSignInIDPrefix")), QStringLiteral("0"));
    QVERIFY(ini.hasKey(window, QStringLiteral("ReportPath")));
    QVERIFY(ini.hasKey(window, QStringLiteral("VellarnPath")));
    QCOMPARE(ini.readString(window, QStringLiteral("cbAustralia")), QStringLiteral("FALSE"));
    QCOMPARE(ini.readString(window, QStringLiteral("ledAdultEventMembershipFee")), QStringLiteral("2.00"));
    QCOMPARE(ini.readString(window, QStringLiteral("edTollward")), QString());
    QVERIFY(ini.hasKey(window, QStringLiteral("cbPassive")));
    QVERIFY(ini.hasKey(window, QStringLiteral("edFTPPassword")));
    // The settings file's bytes are CR LF lines.
    const QByteArray bytes = f.read(f.defaultSettingsFile());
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
    QCOMPARE(f.window->Transforms, QStringList{QStringLiteral("Split Name=Full Name, ,First Name,Last Name")});
    QCOMPARE(f.window->ActionFields, (QStringList{QStringLiteral("Action1=Dietary (OPTIONAL),*,Diet: %s"),
                                                  QStringLiteral("Car Reg=Rego,*,%s")}));
    QVERIFY(f.window->RowSelections.isEmpty());
    QCOMPARE(f.window->edEventName->text(), QStringLiteral("Midwinter 2025"));
    f.close();

    const QByteArray after = f.read(f.defaultSettingsFile());
    QVERIFY2(after.startsWith(rules), after.constData());
    QVERIFY(after.contains("\r\nMy Own Key=kept as is \r\n"));
    QVERIFY(after.contains("\r\nedEventName=Midwinter 2025\r\n"));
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
    QCOMPARE(w.cbAustralia->isChecked(), australia);
    // Loading does not run the country defaults; the fee repair fills the missing fees.
    QVERIFY(!w.cbIDRequired->isChecked());
    QCOMPARE(w.ledAdultEventMembershipFee->text(), australia ? QStringLiteral("10.00") : QStringLiteral("2.00"));
    QCOMPARE(w.ledChildEventMembershipFee->text(), australia ? QStringLiteral("5.00") : QStringLiteral("0.00"));
    QCOMPARE(w.grReg->isColumnHidden(5), !australia);
    QCOMPARE(w.btnIndemnity->isVisible(), australia);
}

void TestSettings::windowPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QRect>("expected"); // left, top, width, height
    QTest::newRow("four parts set top, left, height and width") << "10,20,500,900" << QRect(20, 10, 900, 500);
    QTest::newRow("three parts are ignored") << "10,20,300" << QRect(453, 197, 1066, 577);
    QTest::newRow("a part that is not a number keeps that coordinate") << "10,20,x,900" << QRect(20, 10, 900, 577);
    QTest::newRow("an empty value is ignored") << "" << QRect(453, 197, 1066, 577);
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
    const QString saved = IniFile::load(f.defaultSettingsFile()).readString(QStringLiteral("TfmTollwardMain"),
                                                                            QStringLiteral("WindowPos"));
    QCOMPARE(saved, QStringLiteral("%1,%2,%3,%4").arg(expected.top()).arg(expected.left()).arg(expected.height()).arg(
                        expected.width()));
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
    QHeaderView *book = w.grBook->horizontalHeader();
    QCOMPARE(book->sectionSize(0), 120);
    QCOMPARE(book->sectionSize(3), 83);
    QCOMPARE(book->sectionSize(6), 62);
    QCOMPARE(w.pnlTop->height(), 200);
    QCOMPARE(w.pnlRegistry->width(), 450);
    QCOMPARE(w.pnlDetails->width(), 300);
    QCOMPARE(w.FetchUser, QStringLiteral("gate1"));
    // The panels keep their sizes when the window changes size.
    w.resize(1200, 700);
    QTRY_COMPARE(w.pnlTop->height(), 200);
    QCOMPARE(w.pnlRegistry->width(), 450);
    QCOMPARE(w.pnlDetails->width(), 300);
    book->resizeSection(1, 77);
    f.close();

    const IniFile ini = IniFile::load(f.defaultSettingsFile());
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col0")), QStringLiteral("120"));
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col1")), QStringLiteral("77"));
    QCOMPARE(ini.readString(QStringLiteral("BookingColumns"), QStringLiteral("Col3")), QStringLiteral("83"));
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
                                                + "\r\n[TfmTollwardMain]\r\nedMailPassword=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(f.window->FetchPwd, secret);
    QCOMPARE(f.window->edMailPassword->text(), secret);
    f.window->edFTPPassword->setText(QStringLiteral("ftp secret"));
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
    QTest::newRow("index 2 chooses C") << "2" << "C";
    QTest::newRow("index 3 chooses D") << "3" << "D";
    QTest::newRow("an index past the list chooses A") << "4" << "A";
    QTest::newRow("a negative index chooses A") << "-1" << "A";
    QTest::newRow("text chooses A") << "B" << "A";
}

void TestSettings::prefixIndex()
{
    QFETCH(QString, stored);
    QFETCH(QString, letter);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nUniqueSignInIDPrefix=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(f.window->UniquePrefix(), letter);
    f.window->cbxPrefix->setCurrentIndex(1);
    QCOMPARE(f.window->UniquePrefix(), QStringLiteral("B"));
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
    QCOMPARE(w.ledAdultEventMembershipFee->text(), QStringLiteral("7.50"));
    QTest::mouseClick(w.cbAustralia, Qt::LeftButton, {}, QPoint(6, w.cbAustralia->height() / 2));
    QVERIFY(w.cbAustralia->isChecked());
    QVERIFY(w.cbIDRequired->isChecked());
    QCOMPARE(w.ledAdultEventMembershipFee->text(), QStringLiteral("10.00"));
    QCOMPARE(w.ledChildEventMembershipFee->text(), QStringLiteral("5.00"));
    QVERIFY(!w.grReg->isColumnHidden(5));
    QTest::mouseClick(w.cbAustralia, Qt::LeftButton, {}, QPoint(6, w.cbAustralia->height() / 2));
    QVERIFY(!w.cbIDRequired->isChecked());
    QCOMPARE(w.ledAdultEventMembershipFee->text(), QStringLiteral("2.00"));
    QCOMPARE(w.ledChildEventMembershipFee->text(), QStringLiteral("0.00"));
    QVERIFY(w.grReg->isColumnHidden(5));
}

void TestSettings::feeRepairAfterLoading_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an amount is kept as written") << "3.5" << "3.5";
    QTest::newRow("zero is a valid amount") << "0" << "0";
    QTest::newRow("an empty fee takes the default") << "" << "2.00";
    QTest::newRow("a negative fee takes the default") << "-1" << "2.00";
    QTest::newRow("text takes the default") << "ten" << "2.00";
    QTest::newRow("inf is no amount and takes the default") << "inf" << "2.00";
    QTest::newRow("an exponent is no amount and takes the default") << "1e2" << "2.00";
}

void TestSettings::feeRepairAfterLoading()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\nledAdultEventMembershipFee=" + stored.toUtf8() + "\r\n");
    QVERIFY(f.start());
    QCOMPARE(f.window->ledAdultEventMembershipFee->text(), shown);
    QCOMPARE(f.window->ledChildEventMembershipFee->text(), QStringLiteral("0.00"));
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
    w.PageControl->setTabVisible(1, true);
    w.PageControl->setCurrentWidget(w.Setup);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.ledChildEventMembershipFee->setFocus();
    QTRY_VERIFY(w.ledChildEventMembershipFee->hasFocus());
    w.ledChildEventMembershipFee->setText(typed);
    w.edEventName->setFocus();
    QTest::qWait(20);
    if (valid) {
        QCOMPARE(f.prompter.count(), 0);
        QVERIFY(w.edEventName->hasFocus());
    } else {
        QCOMPARE(f.prompter.texts(FakePrompter::Warning), QStringList{QStringLiteral("Please enter a valid amount")});
        QTRY_VERIFY(w.ledChildEventMembershipFee->hasFocus());
    }
}

void TestSettings::identificationAndCarRegistrationRules()
{
    WindowFixture f;
    f.write(QStringLiteral("Tollward.INI"), "[TfmTollwardMain]\r\ncbIDRequired=TRUE\r\ncbCollectCarRegistrations=TRUE\r\n");
    QVERIFY(f.start());
    TfmTollwardMain &w = *f.window;
    QVERIFY(w.rgIDMethod->font().bold());
    QVERIFY(w.ledNumberplate->isVisible());
    w.pnlSpecial->layout()->activate();
    const int plateTop = w.ledNumberplate->mapTo(w.pnlSpecial, QPoint()).y();
    QVERIFY(w.ledGateNotes->mapTo(w.pnlSpecial, QPoint()).y() >= plateTop + w.ledNumberplate->height());

    w.cbIDRequired->setChecked(false);
    QVERIFY(!w.rgIDMethod->font().bold());
    w.cbCollectCarRegistrations->setChecked(false);
    QVERIFY(!w.ledNumberplate->isVisible());
    w.pnlSpecial->layout()->activate();
    QCOMPARE(w.ledGateNotes->mapTo(w.pnlSpecial, QPoint()).y(), plateTop);
}

void TestSettings::miscSettingsAreApplied()
{
    WindowFixture f;
    // "Backups" as a file makes the backup fail; its message quotes the support address.
    f.write(QStringLiteral("Backups"), "not a folder");
    f.write(QStringLiteral("Tollward.INI"), "[MiscSettings]\r\nSupportEmail=gate-help@example.net\r\n"
                                            "RegistryHostNZ=127.0.0.1:9443\r\n");
    QVERIFY(f.start());
    QCOMPARE(f.window->Misc.registryHostNZ, QStringLiteral("127.0.0.1:9443"));
    QCOMPARE(f.window->Misc.registryHostAU, QStringLiteral("registry.mrv.org.au"));
    const QStringList warnings = f.prompter.texts(FakePrompter::Warning);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings[0].endsWith(QLatin1String("contact gate-help@example.net - we'll help!")));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
