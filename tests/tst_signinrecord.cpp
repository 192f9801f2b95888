// Recording a sign-in: the values of the gate record as the store keeps them, double
// quotes in typed texts, and the order of Save (store first, then Gate ID and group sum).
#include "FileSizeLimit.h"
#include "SignInFixtures.h"
#include "platform/TollwardError.h"
#include "signin/GateRecordLine.h"
#include "signin/Matching.h"
#include "signin/Membership.h"
#include "signin/SignInCount.h"
#include "signin/SignInScreen.h"

#include <QtTest>

using namespace signinfixtures;

namespace {

QString storedField(TdmGate &gate, const char *name)
{
    return gate.cdsGate.FieldByName(QString::fromLatin1(name)).AsString();
}

// The page's events in the order a volunteer gives them, as the window forwards them to the rules:
// "select B12" (a booking shown and matched), "event", "event+shift", "correct 5" (the
// owed-amount panel), "pay Cash", "id", "note ...", "cursor 102" (the registry's cursor moved
// there), "accept 102" (that registry row accepted), "cancel", and "save".
SignInSaveResult runPageEvents(Gate &gate, TClientDataSet &members, const QStringList &events,
                               const SignInSettings &settings)
{
    SignInState s = readyToSave();
    SignInSaveResult saved;
    for (const QString &event : events) {
        const QString verb = event.section(u' ', 0, 0);
        const QString what = event.section(u' ', 1);
        if (verb == u"select") {
            if (!gate.select(what)) {
                saved.FailureMessage = QStringLiteral("no booking ") + what;
                return saved;
            }
            s.NoSelection = false;
            BuildSummary(s, gate.module, gate.lines, settings);
            MatchBooking(s, members, false, testNow(), settings);
        } else if (verb == u"event" || verb == u"event+shift") {
            EventMemberAnswered(s, verb.endsWith(u"shift"), true, settings);
        } else if (verb == u"correct") {
            AcceptOwedAmount(s, what, settings);
        } else if (verb == u"pay") {
            ChoosePayment(s, what);
        } else if (verb == u"id") {
            ChooseIdentification(s, IDCardOrOther);
        } else if (verb == u"note") {
            s.GateNotes = what;
        } else if (verb == u"cursor") {
            locateMember(members, what.toInt());
        } else if (verb == u"accept") {
            locateMember(members, what.toInt());
            BuildSummary(s, gate.module, gate.lines, settings, KeepTyped::Yes);
            AcceptRegistryRow(s, ReadRegistryPerson(members), true, testNow(), settings);
        } else if (verb == u"cancel") {
            FilterChanged(s, true, settings);
        } else if (verb == u"save") {
            if (!SaveCheck(s, &gate.module).Enabled) {
                saved.FailureMessage = QStringLiteral("Save is not enabled: ")
                                       + SaveNeedsText(SaveCheck(s, &gate.module));
                return saved;
            }
            saved = SaveSignIn(s, gate.module, gate.lines, settings, testNow());
        } else {
            saved.FailureMessage = QStringLiteral("unknown event ") + event;
            return saved;
        }
    }
    return saved;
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

        QTest::newRow("a current member paying nothing") << qint64(0) << ""
                                                         << ""
                                                         << "" << QStringList{"", "", "", "Current", "101"};
        QTest::newRow("event membership paid by EFTPOS")
            << qint64(2000) << "event"
            << "EFTPOS"
            << "123456" << QStringList{"10.00", "30.00", "EFTPOS 123456", "Event", "101"};
        QTest::newRow("Shift held at Event member: no fee") << qint64(2000) << "event+shift"
                                                            << "Cash"
                                                            << "" << QStringList{"", "20.00", "Cash", "Event", "101"};
        QTest::newRow("a refund paid in cash") << qint64(-1500) << ""
                                               << "Cash"
                                               << "" << QStringList{"", "-15.00", "Cash", "Current", "101"};
        QTest::newRow("an amount over a thousand keeps its cents")
            << qint64(124450) << ""
            << "Internet"
            << "" << QStringList{"", "1,244.50", "Internet", "Current", "101"};
        QTest::newRow("an affiliate's society and card number")
            << qint64(0) << "affiliate"
            << ""
            << "" << QStringList{"", "", "", "OVKs etc (Farrowmere", "A77"};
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
        s.Registry = ReadRegistryPerson(members);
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

        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, settings, testNow());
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
        QTest::newRow("in the transaction number") << "transaction"
                                                   << "12\"34"
                                                   << "HowPaid"
                                                   << "EFTPOS 12'34";
        QTest::newRow("in an affiliate name") << "affiliate"
                                              << "The \"Order\""
                                              << "MemberStatus"
                                              << "The 'Order'";
        QTest::newRow("in the gate notes") << "notes"
                                           << "Camp \"4\""
                                           << "GateNotes"
                                           << "Camp '4'";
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
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, settings, testNow());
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
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, australianRules(), testNow());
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
            saved = SaveSignIn(s, gate.module, gate.lines, australianRules(), testNow());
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
        BookingRules rules = bookingRules();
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
        QVERIFY_THROWS_EXCEPTION(TollwardError, SaveSignIn(s, gate.module, gate.lines, australianRules(), testNow()));
        QCOMPARE(gate.module.cdsGate.RecordCount(), 0);
        QCOMPARE(s.GroupSum, Cents(0));
        QVERIFY(gate.module.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString().isEmpty());
        QCOMPARE(s.GateNotes, QStringLiteral("camp 4"));
    }

    void aSequenceOfPageEventsStoresTheLastPersonsLine_data()
    {
        QTest::addColumn<bool>("owedEntry"); // the bookings' Owed column is read
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("expected"); // Booking ID, fee, paid, how paid, status, number, notes
        const QStringList annCurrent{"B12", "", "20.00", "Cash", "Current", "101", ""};
        QTest::newRow("Ann, a current member owing 20.00")
            << true << QStringList{"select B12", "pay Cash", "save"} << annCurrent;
        QTest::newRow("Di's event membership fee stays with Di")
            << true << QStringList{"select B14", "event", "pay EFTPOS", "select B12", "pay Cash", "save"} << annCurrent;
        QTest::newRow("Di's Shift at Event member stays with Di")
            << true << QStringList{"select B14", "event+shift", "select B12", "pay Cash", "save"} << annCurrent;
        QTest::newRow("Di's corrected amount, without an Owed column")
            << false << QStringList{"select B14", "correct 5", "select B12", "save"}
            << QStringList{"B12", "", "", "", "Current", "101", ""};
        QTest::newRow("Di's payment method, without an Owed column")
            << false << QStringList{"select B14", "pay Cash", "select B12", "save"}
            << QStringList{"B12", "", "", "", "Current", "101", ""};
        QTest::newRow("Cancel forgets Di's choices")
            << false << QStringList{"select B14", "event", "pay EFTPOS", "note late", "cancel", "select B12", "save"}
            << QStringList{"B12", "", "", "", "Current", "101", ""};
        QTest::newRow("Di's own sign-in, corrected and paid")
            << true << QStringList{"select B14", "event", "correct 5", "pay Cash", "save"}
            << QStringList{"B14", "10.00", "15.00", "Cash", "Event", "102", ""};
        QTest::newRow("the registry's cursor moved away: the accepted record is recorded")
            << true << QStringList{"select B12", "cursor 102", "pay Cash", "save"} << annCurrent;
        QTest::newRow("another registry row accepted: that record, and what it decides")
            << true << QStringList{"select B12", "accept 102", "event", "pay Cash", "save"}
            << QStringList{"B12", "10.00", "30.00", "Cash", "Event", "102", ""};
        QTest::newRow("a note typed for the booking stays when a registry row is accepted")
            << false << QStringList{"select B12", "note tent 4", "accept 102", "save"}
            << QStringList{"B12", "", "", "", "Current", "102", "tent 4"};
    }

    void aSequenceOfPageEventsStoresTheLastPersonsLine()
    {
        QFETCH(bool, owedEntry);
        QFETCH(QStringList, events);
        QFETCH(QStringList, expected);
        BookingRules rules = bookingRules();
        if (!owedEntry)
            rules.ActionFields.removeFirst(); // "Owed=Owed"
        Gate gate(true, rules);
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {101, "Smith", "Ann", "", false, QDate(2026, 1, 1), EncodeDate(2025, 1, 10)});
        addMember(members, {102, "Ode", "Di", "", false, QDate(2024, 1, 1), EncodeDate(2025, 1, 10)});
        const SignInSaveResult saved = runPageEvents(gate, members, events, australianRules());
        QVERIFY2(saved.Stored, qPrintable(saved.FailureMessage));
        QCOMPARE(gate.module.cdsGate.RecordCount(), 1);
        QStringList stored;
        for (const char *field : {"Booking ID", "EventMembershipFee", "PaidRefunded", "HowPaid", "MemberStatus",
                                  "Member Number", "GateNotes"})
            stored << storedField(gate.module, field);
        QCOMPARE(stored, expected);
    }

    void saveDropsThePersonAndSaysWhatItRecorded()
    {
        Gate gate;
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {102, "Ode", "Di", "", false, QDate(2024, 1, 1), EncodeDate(2025, 1, 10)});
        QVERIFY(gate.select(QStringLiteral("B14")));
        SignInState s = readyToSave();
        BuildSummary(s, gate.module, gate.lines, australianRules());
        MatchBooking(s, members, false, testNow(), australianRules());
        EventMemberAnswered(s, false, true, australianRules());
        ChoosePayment(s, PaidEFTPOS);
        s.TransactionNumber = QStringLiteral("4711");
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, australianRules(), testNow());
        QVERIFY(saved.Stored);
        QCOMPARE(s.LastSaved, QStringLiteral("Saved A001 \u2014 Di Ode, Event, $1,254.50 EFTPOS 4711, 09:05"));
        QVERIFY(s.NoSelection);
        QCOMPARE(s.EventMemberMark, TaskMark::NotNeeded);
        QVERIFY(s.HowPaid.isEmpty());
        QCOMPARE(s.BookingOwed, Cents(0));
        QVERIFY(!s.RegistryMatch);
        QCOMPARE(s.GroupSum, Cents(125450));
        QCOMPARE(s.GatePerson, QStringLiteral("JB"));
    }

    void savedLine_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QString>("howPaid");
        QTest::addColumn<QString>("line");
        QTest::newRow("paid") << qint64(2500) << "Cash "
                              << "Saved A006 \u2014 Alys Penworth, Current, $25.00 Cash, 10:31";
        QTest::newRow("nothing to pay") << qint64(0) << ""
                                        << "Saved A006 \u2014 Alys Penworth, Current, 10:31";
        QTest::newRow("a refund") << qint64(-1500) << "Cash "
                                  << "Saved A006 \u2014 Alys Penworth, Current, refunded $15.00 Cash, 10:31";
    }

    void savedLine()
    {
        QFETCH(qint64, amount);
        QFETCH(QString, howPaid);
        QFETCH(QString, line);
        GateRecordComposition record;
        record.Values = QStringList(16, QString());
        record.Values[2] = QStringLiteral("Alys Penworth");
        record.Values[6] = QStringLiteral("Current");
        record.Values[11] = howPaid;
        record.Amount = amount;
        QCOMPARE(SavedLine(QStringLiteral("A006"), record, QDateTime(QDate(2025, 6, 14), QTime(10, 31))), line);
    }

    void signedInAsSaysWhenAndByWhom_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("gatePerson");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << "14/06/2025 09:32"
                               << "Jo"
                               << "Signed in as A003 at 09:32 by Jo";
        QTest::newRow("another day") << "13/06/2025 17:05"
                                     << "Jo"
                                     << "Signed in as A003 at 17:05 on 13/06/2025 by Jo";
        QTest::newRow("no gate person") << "14/06/2025 09:32"
                                        << "  "
                                        << "Signed in as A003 at 09:32";
        QTest::newRow("no readable date") << ""
                                          << "Jo"
                                          << "Signed in as A003 by Jo";
    }

    void signedInAsSaysWhenAndByWhom()
    {
        QFETCH(QString, date);
        QFETCH(QString, gatePerson);
        QFETCH(QString, text);
        QCOMPARE(SignedInAsText(QStringLiteral("A003"), date, gatePerson, testNow()), text);
    }

    void liveCountCountsWalkUpsAndReleasesDeletedRecords()
    {
        Gate gate;
        const auto line = [](const QString &date, const QString &bookingId) {
            return QStringLiteral("\"%1\",\"%2\",\"x\",\"\",\"\",\"\",\"Event\"").arg(date, bookingId);
        };
        TdmGate &g = gate.module;
        for (const QString &id : {QStringLiteral("B12"), QStringLiteral("B14")}) {
            QVERIFY(gate.select(id));
            const QString gateId = g.AppendGateRecord(line(QStringLiteral("14/06/2025 09:00"), id));
            g.cdsBookings.Edit();
            g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(gateId);
            g.cdsBookings.Post();
        }
        g.AppendGateRecord(line(QStringLiteral("13/06/2025 18:00"), QStringLiteral("Casual17")));
        const TDateTime now = DateTimeFromQDateTime(testNow());
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now)),
                 QStringLiteral("Signed in: 2 of 3 bookings (2 today), 1 walk-ups"));

        // Ann's record deleted: her booking is free again, and counted so.
        QVERIFY(g.cdsGate.Locate(QStringLiteral("Gate ID"), {QStringLiteral("A001")}));
        g.cdsGate.Delete();
        QCOMPARE(ReleaseBookingsWithoutRecord(g.cdsBookings, g.cdsGate), 1);
        QVERIFY(gate.select(QStringLiteral("B12")));
        QCOMPARE(g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(), QString());
        QVERIFY(gate.select(QStringLiteral("B14")));
        QCOMPARE(g.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString(), QStringLiteral("A002"));
        QCOMPARE(SignInCountText(CountSignIns(g.cdsBookings, g.cdsGate, now)),
                 QStringLiteral("Signed in: 1 of 3 bookings (1 today), 1 walk-ups"));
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
        s.Registry = ReadRegistryPerson(members);
        s.GateNotes = QStringLiteral("no booking, see steward");
        const SignInSaveResult saved = SaveSignIn(s, gate.module, gate.lines, australianRules(), testNow());
        QVERIFY(saved.Stored);
        QCOMPARE(storedField(gate.module, "Booking ID"), QString());
        QCOMPARE(storedField(gate.module, "Mundane Name"), QString());
        QCOMPARE(storedField(gate.module, "Member Number"), QStringLiteral("101"));
        QCOMPARE(storedField(gate.module, "GateNotes"), QStringLiteral("no booking, see steward"));
    }
};

QTEST_GUILESS_MAIN(TestSignInRecord)
#include "tst_signinrecord.moc"
