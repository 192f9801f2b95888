// Recording a sign-in: the values of the gate record as the store keeps them, double
// quotes in typed texts, and the order of Save (store first, then Gate ID and group sum).
#include "FileSizeLimit.h"
#include "SignInFixtures.h"
#include "platform/TollwardError.h"
#include "signin/GateRecordLine.h"
#include "signin/Membership.h"
#include "signin/SignInScreen.h"

#include <QtTest>

using namespace signinfixtures;

namespace {

QString storedField(TdmGate &gate, const char *name)
{
    return gate.cdsGate.FieldByName(QString::fromLatin1(name)).AsString();
}

} // namespace

class TestSignInRecord : public QObject {
    Q_OBJECT

private slots:
    void saveCaptionNamesTheNextGateID()
    {
        Gate gate;
        gate.module.UniquePrefix = QStringLiteral("B");
        SignInState s = readyToSave();
        QCOMPARE(SaveCheck(s, &gate.module).Caption, QStringLiteral("Save Record # B001"));
        s.GatePerson.clear();
        QCOMPARE(SaveCheck(s, &gate.module).Caption, QStringLiteral("Save Gate Record"));
        QVERIFY(GatePersonMissing(s));
    }

    void gateRecord_data()
    {
        QTest::addColumn<qint64>("owed");
        QTest::addColumn<QString>("choice"); // "event", "event+shift", "affiliate" or ""
        QTest::addColumn<QString>("howPaid");
        QTest::addColumn<QString>("transaction");
        QTest::addColumn<QStringList>("expected"); // fee, paid, how paid, status, member number

        QTest::newRow("a current member paying nothing")
            << qint64(0) << "" << "" << "" << QStringList{"", "", "", "Current", "101"};
        QTest::newRow("event membership paid by EFTPOS") << qint64(2000) << "event" << "EFTPOS" << "123456"
                                                         << QStringList{"10.00", "30.00", "EFTPOS 123456", "Event",
                                                                        "101"};
        QTest::newRow("Shift held at Event member: no fee") << qint64(2000) << "event+shift" << "Cash" << ""
                                                            << QStringList{"", "20.00", "Cash", "Event", "101"};
        QTest::newRow("a refund paid in cash") << qint64(-1500) << "" << "Cash" << ""
                                               << QStringList{"", "-15.00", "Cash", "Current", "101"};
        QTest::newRow("an amount over a thousand keeps its cents")
            << qint64(124450) << "" << "Internet" << "" << QStringList{"", "1,244.50", "Internet", "Current", "101"};
        QTest::newRow("an affiliate's society and card number") << qint64(0) << "affiliate" << "" << ""
                                                                << QStringList{"", "", "", "OVKs etc (Farrowmere",
                                                                               "A77"};
    }

    void gateRecord()
    {
        QFETCH(qint64, owed);
        QFETCH(QString, choice);
        QFETCH(QString, howPaid);
        QFETCH(QString, transaction);
        QFETCH(QStringList, expected);
        Gate gate;
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {101, "Smith", "Ann", "", false, QDate(2026, 1, 1), EncodeDate(2025, 1, 10)});
        const SignInSettings settings = australianRules();
        QVERIFY(gate.select(QStringLiteral("B12")));
        SignInState s = readyToSave();
        s.Booking = ReadBookingKeys(gate.module.cdsBookings);
        s.RegistryMatch = true;
        s.BookingOwed = owed;
        if (choice.startsWith(u"event"))
            EventMemberAnswered(s, choice.endsWith(u"shift"), true, settings);
        else if (choice == u"affiliate")
            AffiliateConfirmed(s, QStringLiteral("OVKs etc (Farrowmere)"), QStringLiteral("A77"), settings);
        if (!howPaid.isEmpty())
            ChoosePayment(s, howPaid);
        s.TransactionNumber = transaction;
        ChooseIdentification(s, IDCardOrOther);
        s.Numberplate = QStringLiteral("ABC123");
        s.GateNotes = QStringLiteral("Camp 4, north");

        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, members, settings, testNow());
        QVERIFY2(saved.Stored, qPrintable(saved.FailureMessage));
        QCOMPARE(saved.GateID, QStringLiteral("A001"));
        TdmGate &g = gate.module;
        QCOMPARE(storedField(g, "Gate ID"), QStringLiteral("A001"));
        QCOMPARE(storedField(g, "Date"), QStringLiteral("14/06/2025 09:05"));
        QCOMPARE(storedField(g, "Booking ID"), QStringLiteral("B12"));
        QCOMPARE(storedField(g, "Mundane Name"), QStringLiteral("Ann Smith"));
        QCOMPARE(storedField(g, "MRV Name"), QStringLiteral("Lady Ann"));
        QCOMPARE(storedField(g, "Email"), QStringLiteral("ann@example.org"));
        QCOMPARE(storedField(g, "Booking Type"), QStringLiteral("Adult weekend"));
        QCOMPARE(storedField(g, "Age Category"), QStringLiteral("Adult"));
        QCOMPARE(storedField(g, "HowIDed"), QStringLiteral("Card or other ID"));
        QCOMPARE(storedField(g, "Numberplate"), QStringLiteral("ABC123"));
        QCOMPARE(storedField(g, "GatePerson"), QStringLiteral("JB"));
        QCOMPARE(storedField(g, "GateNotes"), QStringLiteral("Camp 4, north"));
        const QStringList got = {storedField(g, "EventMembershipFee"), storedField(g, "PaidRefunded"),
                                 storedField(g, "HowPaid"), storedField(g, "MemberStatus"),
                                 storedField(g, "Member Number")};
        QCOMPARE(got, expected);
        // Stored: the booking shows signed in, the group sum holds the amount, the screen is free.
        QCOMPARE(g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(), QStringLiteral("A001"));
        QCOMPARE(s.GroupSum, saved.Amount);
        QCOMPARE(s.LastAmount, saved.Amount);
        QVERIFY(s.GateNotes.isEmpty() && s.Numberplate.isEmpty() && s.AffiliateName.isEmpty());
    }

    void doubleQuotesNeverBreakTheLine_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("in the transaction number") << "transaction" << "12\"34" << "HowPaid" << "EFTPOS 12'34";
        QTest::newRow("in an affiliate name") << "affiliate" << "The \"Order\"" << "MemberStatus" << "The 'Order'";
        QTest::newRow("in the gate notes") << "notes" << "Camp \"4\"" << "GateNotes" << "Camp '4'";
    }

    void doubleQuotesNeverBreakTheLine()
    {
        QFETCH(QString, what);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, stored);
        Gate gate;
        TClientDataSet members;
        openRegistry(members);
        const SignInSettings settings = australianRules();
        QVERIFY(gate.select(QStringLiteral("B12")));
        SignInState s = readyToSave();
        s.Booking = ReadBookingKeys(gate.module.cdsBookings);
        s.BookingOwed = 2000;
        ChoosePayment(s, PaidEFTPOS);
        if (what == u"transaction")
            s.TransactionNumber = typed;
        else if (what == u"affiliate")
            AffiliateConfirmed(s, typed, QStringLiteral("A77"), settings);
        else
            s.GateNotes = typed;
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, members, settings, testNow());
        QVERIFY(saved.Stored);
        QCOMPARE(gate.module.cdsGate.FieldByName(field).AsString(), stored);
        // The values after it are still in their own fields.
        QCOMPARE(storedField(gate.module, "GatePerson"), QStringLiteral("JB"));
        QCOMPARE(storedField(gate.module, "PaidRefunded"), QStringLiteral("20.00"));
    }

    void aStoreFailureGivesNoGateIDAndAddsNothing()
    {
        Gate gate(false); // no gate records open: the store refuses
        TClientDataSet members;
        openRegistry(members);
        QVERIFY(gate.select(QStringLiteral("B12")));
        SignInState s = readyToSave();
        s.Booking = ReadBookingKeys(gate.module.cdsBookings);
        s.BookingOwed = 2000;
        s.GroupSum = 500;
        s.LastAmount = 500;
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, members, australianRules(), testNow());
        QVERIFY(!saved.Stored);
        QVERIFY(saved.GateID.isEmpty());
        QVERIFY2(saved.FailureMessage.startsWith(QStringLiteral("Failed to save record - this means there is a "
                                                                "problem in this person's booking data!\r\n")),
                 qPrintable(saved.FailureMessage));
        QVERIFY(saved.FailureMessage.endsWith(QStringLiteral("\" - problem with stray/extra double quotes?")));
        QVERIFY(gate.module.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString().isEmpty());
        QCOMPARE(s.GroupSum, Cents(500));
        QCOMPARE(s.LastAmount, Cents(500));
    }

    void aWriteFailureSaysTheRecordWasNotSavedAndWhy()
    {
        Gate gate;
        TClientDataSet members;
        openRegistry(members);
        gate.module.AppendGateRecord(QStringLiteral("\"14/06/2025 09:00\",\"B1\",\"Bob Osmium\""));
        const QString file = gate.dir.filePath(QStringLiteral("Tollward.dat"));
        const qint64 before = QFileInfo(file).size();
        QVERIFY(gate.select(QStringLiteral("B12")));
        SignInState s = readyToSave();
        s.Booking = ReadBookingKeys(gate.module.cdsBookings);
        s.BookingOwed = 2000;
        SignInSaveResult saved;
        {
            FileSizeLimit full(rlim_t(before / 2));
            QVERIFY(full.active());
            saved = SaveSignIn(s, gate.module, gate.lines, members, australianRules(), testNow());
        }
        QVERIFY(!saved.Stored);
        QVERIFY2(saved.FailureMessage.startsWith(QStringLiteral("This person's record was NOT saved: the gate records "
                                                                "file could not be written.\r\nThe computer's "
                                                                "reason: \"File too large\"\r\n")),
                 qPrintable(saved.FailureMessage));
        QVERIFY(saved.FailureMessage.contains(QStringLiteral("This person's booking data is not the problem.")));
        QVERIFY(!saved.FailureMessage.contains(QStringLiteral("stray/extra double quotes")));
        QVERIFY(gate.module.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString().isEmpty());
        QCOMPARE(s.GroupSum, Cents(0));
        // The record stored before is still in the file.
        TdmGate reread(gate.prompter, gate.shell);
        reread.LoadGateRecords(file);
        QCOMPARE(reread.cdsGate.RecordCount(), 1);
        QCOMPARE(reread.cdsGate.FieldByName(QStringLiteral("Mundane Name")).AsString(), QStringLiteral("Bob Osmium"));
    }

    void aMissingFieldNameStoresNothingAndKeepsThePerson()
    {
        TBookingRules rules = bookingRules();
        // Names "Age Category" only inside a longer key: the import accepts it, the record cannot be composed.
        rules.BookingGridFields.replace(4, QStringLiteral("Age Category Alias=Age"));
        Gate gate(true, rules);
        TClientDataSet members;
        openRegistry(members);
        QVERIFY(gate.select(QStringLiteral("B12")));
        SignInState s = readyToSave();
        s.Booking = ReadBookingKeys(gate.module.cdsBookings);
        s.BookingOwed = 2000;
        s.GateNotes = QStringLiteral("camp 4");
        QVERIFY_THROWS_EXCEPTION(TollwardError,
                                 SaveSignIn(s, gate.module, gate.lines, members, australianRules(), testNow()));
        QCOMPARE(gate.module.cdsGate.RecordCount(), 0);
        QCOMPARE(s.GroupSum, Cents(0));
        QVERIFY(gate.module.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString().isEmpty());
        QCOMPARE(s.GateNotes, QStringLiteral("camp 4"));
    }

    void withoutABookingRowNoBookingValueIsRecorded()
    {
        Gate gate;
        gate.module.SetTableFilter(QStringLiteral("nobody has this"), false, gate.module.cdsBookings);
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {101, "Smith", "Robert", "", false, QDate(2026, 1, 1), {}});
        SignInState s = readyToSave();
        s.RegistryMatch = true;
        s.GateNotes = QStringLiteral("no booking, see steward");
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, members, australianRules(), testNow());
        QVERIFY(saved.Stored);
        QCOMPARE(storedField(gate.module, "Booking ID"), QString());
        QCOMPARE(storedField(gate.module, "Mundane Name"), QString());
        QCOMPARE(storedField(gate.module, "Member Number"), QStringLiteral("101"));
        QCOMPARE(storedField(gate.module, "GateNotes"), QStringLiteral("no booking, see steward"));
    }
};

QTEST_GUILESS_MAIN(TestSignInRecord)
#include "tst_signinrecord.moc"
