// The Sign-in page's rules without widgets: Save check, reminders, minor notice,
// work-area texts and summary, fees, amount, payment box, owed-amount panel, group
// sum, membership status and money texts.
#include "SignInFixtures.h"
#include "signin/Membership.h"
#include "signin/SignInMessages.h"
#include "signin/SignInScreen.h"

#include <QtTest>

using namespace signinfixtures;

namespace {

// Changes named by the Save check's rows: "field=value".
void apply(SignInState &s, const QString &change)
{
    const QString key = change.section(u'=', 0, 0);
    const QString value = change.section(u'=', 1);
    if (key == u"gatePerson")
        s.GatePerson = value;
    else if (key == u"notes")
        s.GateNotes = value;
    else if (key == u"minor")
        s.Minor = {value, TaskMark::ToDo};
    else if (key == u"action3")
        s.Actions[2] = {value, TaskMark::ToDo};
    else if (key == u"id")
        s.IDMark = TaskMark::ToDo;
    else if (key == u"payment") {
        s.PaymentMark = TaskMark::ToDo;
        s.PaymentBoxOpen = value == u"open";
    } else if (key == u"indemnity") {
        s.IndemnityMark = TaskMark::ToDo;
        s.IndemnityEnabled = value == u"enabled";
    } else if (key == u"walkUp")
        s.WalkUpMark = TaskMark::ToDo;
    else if (key == u"eventMember")
        s.EventMemberMark = TaskMark::ToDo;
    else if (key == u"affiliateMember")
        s.AffiliateMemberMark = TaskMark::ToDo;
    else if (key == u"nobodySelected")
        s.NoSelection = true;
    else if (key == u"alreadySignedIn")
        s.AlreadySignedIn = true;
    else if (key == u"confirmRegistry")
        s.ConfirmRegistryMark = TaskMark::ToDo;
    else
        QFAIL(qPrintable(QStringLiteral("unknown change ") + change));
}

} // namespace

class TestSignIn : public QObject {
    Q_OBJECT

private slots:
    // ---- money ----

    void moneyTexts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("plain");
        QTest::newRow("over a thousand keeps its cents") << qint64(124450) << "$1,244.50"
                                                         << "1,244.50"
                                                         << "1244.50";
        QTest::newRow("1234.50 is not rounded to 1,235.00") << qint64(123450) << "$1,234.50"
                                                            << "1,234.50"
                                                            << "1234.50";
        QTest::newRow("two decimals") << qint64(1250) << "$12.50"
                                      << "12.50"
                                      << "12.50";
        QTest::newRow("a refund") << qint64(-1500) << "-$15.00"
                                  << "-15.00"
                                  << "-15.00";
        QTest::newRow("zero") << qint64(0) << "$0.00"
                              << "0.00"
                              << "0.00";
        QTest::newRow("cents only") << qint64(5) << "$0.05"
                                    << "0.05"
                                    << "0.05";
        QTest::newRow("millions") << qint64(123456789) << "$1,234,567.89"
                                  << "1,234,567.89"
                                  << "1234567.89";
        QTest::newRow("a round thousand") << qint64(100000) << "$1,000.00"
                                          << "1,000.00"
                                          << "1000.00";
    }

    void moneyTexts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, currency);
        QFETCH(QString, amount);
        QFETCH(QString, plain);
        QCOMPARE(FormatCurrency(cents), currency);
        QCOMPARE(FormatAmount(cents), amount);
        QCOMPARE(FormatPlainAmount(cents), plain);
        QCOMPARE(ReadCents(amount), std::optional<Cents>(cents));
    }

    void readingMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("validFee");
        QTest::newRow("currency form") << "$1,244.50" << true << qint64(124450) << true;
        QTest::newRow("a sign before the dollar") << "-$15" << true << qint64(-1500) << false;
        QTest::newRow("a dollar before the sign") << "$-15.00" << true << qint64(-1500) << false;
        QTest::newRow("ten cents") << "0.10" << true << qint64(10) << true;
        QTest::newRow("zero is a valid fee") << "0" << true << qint64(0) << true;
        QTest::newRow("inf is not a number") << "inf" << false << qint64(0) << false;
        QTest::newRow("nan is not a number") << "nan" << false << qint64(0) << false;
        QTest::newRow("an exponent is not a number") << "1e3" << false << qint64(0) << false;
        QTest::newRow("empty") << "" << false << qint64(0) << false;
        QTest::newRow("words") << "ten" << false << qint64(0) << false;
    }

    void readingMoney()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(qint64, cents);
        QFETCH(bool, validFee);
        const std::optional<Cents> read = ReadCents(text);
        QCOMPARE(read.has_value(), reads);
        if (reads)
            QCOMPARE(*read, cents);
        QCOMPARE(IsValidFeeAmount(text), validFee);
    }

    void groupSumNeverDrifts()
    {
        SignInState s;
        for (int i = 0; i < 100; ++i)
            NoteSavedAmount(s, *ReadCents(u"0.10"));
        QCOMPARE(s.GroupSum, Cents(1000));
        QCOMPARE(GroupSumText(s), QStringLiteral("$10.00"));
        NoteSavedAmount(s, 123450);
        QCOMPARE(GroupSumText(s), QStringLiteral("$1,244.50"));
    }

    void groupSumClickCycle()
    {
        SignInState s;
        NoteSavedAmount(s, 1000);
        NoteSavedAmount(s, 500);
        QCOMPARE(GroupSumText(s), QStringLiteral("$15.00"));
        const QStringList expected = {"$5.00", "$0.00", "$5.00", "$0.00"};
        for (const QString &text : expected) {
            GroupSumClick(s);
            QCOMPARE(GroupSumText(s), text);
        }
    }

    // ---- Save check ----

    void saveCheck_data()
    {
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("needs"); // the "Save needs" line
        QTest::newRow("nothing left to do") << QStringList() << true << "";
        QTest::newRow("no gate person") << QStringList{"gatePerson=  "} << false << "Save needs: gate person's name";
        QTest::newRow("a gate note does not replace the gate person")
            << QStringList{"gatePerson=", "notes=late"} << false << "Save needs: gate person's name";
        QTest::newRow("identification to do") << QStringList{"id"} << false << "Save needs: identification";
        QTest::newRow("a gate note overrides every task")
            << QStringList{"id",          "walkUp",          "eventMember",      "payment=open",
                           "minor=Minor", "confirmRegistry", "notes=see steward"}
            << true << "";
        QTest::newRow("a blank gate note overrides nothing")
            << QStringList{"id", "notes=   "} << false << "Save needs: identification";
        QTest::newRow("a minor notice to do") << QStringList{"minor=Minor"} << false << "Save needs: minor notice";
        QTest::newRow("an empty reminder to do never blocks") << QStringList{"minor=", "action3= "} << true << "";
        QTest::newRow("a reminder to do, named by its own text")
            << QStringList{"action3=TO DO - Sign the roll"} << false << "Save needs: Sign the roll";
        QTest::newRow("a long reminder, shortened")
            << QStringList{"action3=TO DO - Note: Arriving late on Friday, camping with friends"} << false
            << "Save needs: Note: Arriving late on...";
        QTest::newRow("payment to do in the open box")
            << QStringList{"payment=open"} << false << "Save needs: how paid";
        QTest::newRow("payment to do in the collapsed box") << QStringList{"payment=collapsed"} << true << "";
        QTest::newRow("indemnity to do while it can be completed")
            << QStringList{"indemnity=enabled"} << false << "Save needs: Complete indemnity";
        QTest::newRow("indemnity to do while not needed") << QStringList{"indemnity=disabled"} << true << "";
        QTest::newRow("walk-up to do") << QStringList{"walkUp"} << false << "Save needs: Casual/Walkup";
        QTest::newRow("event membership to choose")
            << QStringList{"eventMember"} << false << "Save needs: Event member or Affiliate member";
        QTest::newRow("affiliate membership to choose")
            << QStringList{"affiliateMember"} << false << "Save needs: Event member or Affiliate member";
        QTest::newRow("a registry record to confirm")
            << QStringList{"confirmRegistry"} << false << "Save needs: Confirm registry record";
        QTest::newRow("several, in the order of the work")
            << QStringList{"gatePerson=", "payment=open", "id", "indemnity=enabled", "eventMember"} << false
            << "Save needs: Event member or Affiliate member, Complete indemnity, identification, how paid, "
               "gate person's name";
        QTest::newRow("nobody selected: nothing to record, nothing to say")
            << QStringList{"nobodySelected", "id"} << false << "";
        QTest::newRow("already signed in") << QStringList{"alreadySignedIn"} << false << "";
    }

    void saveCheck()
    {
        QFETCH(QStringList, changes);
        QFETCH(bool, enabled);
        QFETCH(QString, needs);
        SignInState s = readyToSave();
        for (const QString &change : changes)
            apply(s, change);
        const SaveCheckResult result = SaveCheck(s, nullptr);
        QCOMPARE(result.Enabled, enabled);
        QCOMPARE(result.Caption, QStringLiteral("Save Gate Record"));
        QCOMPARE(SaveNeedsText(result), needs);
    }

    // ---- reminders and minor notice ----

    void reminderMarks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TaskMark>("mark");
        QTest::addColumn<QString>("marked");
        QTest::newRow("to do") << "Sign indemnity" << TaskMark::ToDo << "TO DO - Sign indemnity";
        QTest::newRow("done replaces to do") << "TO DO - Sign" << TaskMark::Done << "DONE - Sign";
        QTest::newRow("to do replaces done") << "DONE - Sign" << TaskMark::ToDo << "TO DO - Sign";
        QTest::newRow("the prefix is found ignoring case") << "done - Sign" << TaskMark::ToDo << "TO DO - Sign";
        QTest::newRow("an empty text is never marked") << "" << TaskMark::ToDo << "";
        QTest::newRow("a blank text is never marked") << "   " << TaskMark::Done << "   ";
    }

    void reminderMarks()
    {
        QFETCH(QString, text);
        QFETCH(TaskMark, mark);
        QFETCH(QString, marked);
        QCOMPARE(MarkedReminderText(text, mark), marked);
    }

    void toggleReminder()
    {
        Reminder r{QStringLiteral("Bring a hat"), TaskMark::NotNeeded};
        ToggleReminder(r);
        QCOMPARE(r.Text, QStringLiteral("DONE - Bring a hat"));
        QCOMPARE(r.Mark, TaskMark::Done);
        ToggleReminder(r);
        QCOMPARE(r.Text, QStringLiteral("TO DO - Bring a hat"));
        QCOMPARE(r.Mark, TaskMark::ToDo);
        Reminder blank{QString(), TaskMark::ToDo};
        ToggleReminder(blank);
        QCOMPARE(blank.Mark, TaskMark::ToDo);
    }

    void minorNotice_data()
    {
        QTest::addColumn<bool>("idRequired");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("minorText");
        QTest::addColumn<QString>("idMethod");
        QTest::addColumn<TaskMark>("idMark");
        QTest::newRow("a minor needs no ID under the ID rule") << true << ""
                                                               << "Child"
                                                               << "TO DO - Child"
                                                               << "Minor, no need" << TaskMark::Done;
        QTest::newRow("a method already chosen stays") << true << "Card or other ID"
                                                       << "Child"
                                                       << "TO DO - Child"
                                                       << "Card or other ID" << TaskMark::Done;
        QTest::newRow("without the ID rule nothing is chosen") << false << ""
                                                               << "Child"
                                                               << "TO DO - Child"
                                                               << "" << TaskMark::NotNeeded;
        QTest::newRow("clearing undoes Minor, no need under the ID rule") << true << "Minor, no need"
                                                                          << ""
                                                                          << ""
                                                                          << "" << TaskMark::ToDo;
        QTest::newRow("clearing keeps Minor, no need without the ID rule") << false << "Minor, no need"
                                                                           << ""
                                                                           << ""
                                                                           << "Minor, no need" << TaskMark::NotNeeded;
        QTest::newRow("clearing keeps another method") << true << "Personally known"
                                                       << ""
                                                       << ""
                                                       << "Personally known" << TaskMark::Done;
    }

    void minorNotice()
    {
        QFETCH(bool, idRequired);
        QFETCH(QString, chosen);
        QFETCH(QString, text);
        QFETCH(QString, minorText);
        QFETCH(QString, idMethod);
        QFETCH(TaskMark, idMark);
        SignInSettings settings;
        settings.IDRequired = idRequired;
        SignInState s = readyToSave();
        ResetIdentification(s, settings);
        if (!chosen.isEmpty())
            ChooseIdentification(s, chosen);
        SetMinorNotice(s, text, settings);
        QCOMPARE(s.Minor.Text, minorText);
        QCOMPARE(s.IDMethod, idMethod);
        QCOMPARE(s.IDMark, idMark);
    }

    void identificationReset_data()
    {
        QTest::addColumn<bool>("idRequired");
        QTest::addColumn<bool>("personSelected");
        QTest::addColumn<TaskMark>("idMark");
        QTest::newRow("a person under the ID rule is to be identified") << true << true << TaskMark::ToDo;
        QTest::newRow("a person without the ID rule need not be") << false << true << TaskMark::NotNeeded;
        QTest::newRow("the idle screen under the ID rule asks nothing") << true << false << TaskMark::NotNeeded;
    }

    void identificationReset()
    {
        QFETCH(bool, idRequired);
        QFETCH(bool, personSelected);
        QFETCH(TaskMark, idMark);
        SignInSettings settings = australianRules();
        settings.IDRequired = idRequired;
        SignInState s = readyToSave();
        ChooseIdentification(s, IDPersonallyKnown);
        if (personSelected) {
            ResetIdentification(s, settings);
        } else {
            QCOMPARE(FilterChanged(s, true, settings), -1); // the filter emptied: back to idle
            QVERIFY(s.NoSelection);
        }
        QVERIFY(s.IDMethod.isEmpty());
        QCOMPARE(s.IDMark, idMark);
    }

    // ---- work-area texts and summary ----

    void workAreaTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("owed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("numberplate");
        QTest::addColumn<QString>("action2");
        QTest::addColumn<QString>("minor");
        const qint64 before = 500;
        const QString owing = QStringLiteral("Funds owed: $5.00 - how paid?");
        QTest::newRow("Owed with a dollar before the sign is a refund")
            << "Owed"
            << "$-15.00" << qint64(-1500) << "REFUND DUE: $15.00 - how refunded?"
            << ""
            << ""
            << "";
        QTest::newRow("owed in capitals with blanks around it")
            << " OWED "
            << "$1,244.50" << qint64(124450) << "Funds owed: $1,244.50 - how paid?"
            << ""
            << ""
            << "";
        QTest::newRow("an Owed text that is not an amount owes nothing") << "owed"
                                                                         << "abc" << qint64(0) << ""
                                                                         << ""
                                                                         << ""
                                                                         << "";
        QTest::newRow("Car Reg") << "car reg"
                                 << "ABC123" << before << owing << "ABC123"
                                 << ""
                                 << "";
        QTest::newRow("an action is marked to do") << "action2"
                                                   << "Bring a hat" << before << owing << ""
                                                   << "TO DO - Bring a hat"
                                                   << "";
        QTest::newRow("a name of no control has no effect") << "Action7"
                                                            << "x" << before << owing << ""
                                                            << ""
                                                            << "";
        QTest::newRow("Minor sets the minor notice") << "Minor"
                                                     << "Child" << before << owing << ""
                                                     << ""
                                                     << "TO DO - Child";
    }

    void workAreaTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(qint64, owed);
        QFETCH(QString, caption);
        QFETCH(QString, numberplate);
        QFETCH(QString, action2);
        QFETCH(QString, minor);
        const SignInSettings settings = australianRules();
        SignInState s;
        s.BookingOwed = 500;
        RecomputeAmount(s, settings);
        ApplyWorkAreaTexts(s, {{name, text}}, settings);
        QCOMPARE(s.BookingOwed, owed);
        QCOMPARE(s.PaymentCaption, caption);
        QCOMPARE(s.PaymentBoxOpen, !caption.isEmpty());
        QCOMPARE(s.Numberplate, numberplate);
        QCOMPARE(s.Actions[1].Text, action2);
        QCOMPARE(s.Minor.Text, minor);
    }

    void buildSummary_data()
    {
        QTest::addColumn<QString>("bookingId");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("minor");
        QTest::addColumn<QString>("action2");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("idMethod");
        QTest::newRow("an adult owing money")
            << "B12" << QStringList{"Ticket: Adult weekend", "Still owing: $20.00"} << "Ann Smith"
            << ""
            << ""
            << "Funds owed: $20.00 - how paid?"
            << "";
        QTest::newRow("a child with a note") << "B13" << QStringList{"Ticket: Child weekend"} << "Cy Ng"
                                             << "TO DO - Child - with parent?"
                                             << "TO DO - Bring a hat"
                                             << ""
                                             << "Minor, no need";
    }

    void buildSummary()
    {
        QFETCH(QString, bookingId);
        QFETCH(QStringList, rows);
        QFETCH(QString, name);
        QFETCH(QString, minor);
        QFETCH(QString, action2);
        QFETCH(QString, caption);
        QFETCH(QString, idMethod);
        Gate gate;
        SignInSettings settings = australianRules();
        settings.IDRequired = true;
        SignInState s;
        s.NoSelection = false;
        QVERIFY(gate.select(bookingId));
        const SummaryResult summary = BuildSummary(s, gate.module, gate.lines, settings);
        QVERIFY(summary.Shown);
        QStringList shown;
        for (const SummaryRow &row : summary.Rows)
            shown << row.Caption + QStringLiteral(": ") + row.Value;
        QCOMPARE(shown, rows);
        QCOMPARE(summary.MundaneName, name);
        QCOMPARE(s.Booking.MundaneName, name);
        QCOMPARE(s.Minor.Text, minor);
        QCOMPARE(s.Actions[1].Text, action2);
        QCOMPARE(s.PaymentCaption, caption);
        QCOMPARE(s.IDMethod, idMethod);
        QVERIFY(summary.SignedInGateID.isEmpty());
    }

    void summaryOfASignedInBookingOnlyShowsThePanel()
    {
        Gate gate;
        QVERIFY(gate.select(QStringLiteral("B12")));
        gate.module.cdsBookings.Edit();
        gate.module.cdsBookings.FieldByName(QStringLiteral("Gate ID")).SetAsString(QStringLiteral("A007"));
        gate.module.cdsBookings.Post();
        SignInState s = readyToSave();
        const SummaryResult summary = BuildSummary(s, gate.module, gate.lines, australianRules());
        QCOMPARE(summary.SignedInGateID, QStringLiteral("A007"));
        QVERIFY(s.AlreadySignedIn);
        QCOMPARE(s.BookingOwed, Cents(0)); // the work area is left alone
        QVERIFY(!SaveCheck(s, &gate.module).Enabled);
    }

    void registryRowWithoutBookingNeedsAWalkUp()
    {
        Gate gate;
        gate.module.SetTableFilter(QStringLiteral("nobody has this"), false, gate.module.cdsBookings);
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {101, "Smith", "Robert", "", false, QDate(2026, 1, 1), {}});
        SignInState s = readyToSave();
        const SignInSettings settings = australianRules();
        QVERIFY(!BuildSummary(s, gate.module, gate.lines, settings).Shown);
        AcceptRegistryRow(s, ReadRegistryPerson(members), CurrentRecordCounter(gate.module.cdsBookings) >= 1, testNow(),
                          settings);
        QVERIFY(s.RegistryMatch);
        QCOMPARE(s.WalkUpMark, TaskMark::ToDo);
        QVERIFY(!SaveCheck(s, nullptr).Enabled);
    }

    void clearingTheFilterDropsTheWalkUpAndResets()
    {
        const SignInSettings settings = australianRules();
        SignInState s = readyToSave();
        s.WalkUpLine = 4;
        s.WalkUpName = QStringLiteral("Walk Up");
        s.GateNotes = QStringLiteral("camp 4");
        s.EventMemberMark = TaskMark::Done;
        s.FeeSuppressed = true;
        s.BookingOwed = 2000;
        QVERIFY(HasUnsavedData(s));
        QCOMPARE(FilterChanged(s, false, settings), 4);
        QCOMPARE(s.WalkUpLine, -1);
        QCOMPARE(s.BookingOwed, Cents(0));
        QVERIFY(!s.NoSelection); // a filter is still typed
        QCOMPARE(FilterChanged(s, true, settings), -1);
        QVERIFY(s.NoSelection);
        QVERIFY(!HasUnsavedData(s));
        QCOMPARE(s.EventMemberMark, TaskMark::NotNeeded);
        QVERIFY(!s.FeeSuppressed);
        QVERIFY(!s.PaymentBoxOpen);
        QVERIFY(!SaveCheck(s, nullptr).Enabled);
    }

    void bookingClickDropsAnAbandonedWalkUp()
    {
        SignInState s;
        s.WalkUpLine = 4;
        s.WalkUpMark = TaskMark::Done;
        QCOMPARE(BookingClicked(s), 4);
        QCOMPARE(s.WalkUpLine, -1);
        QVERIFY(!s.NoSelection);
        QCOMPARE(s.WalkUpMark, TaskMark::NotNeeded);
        QCOMPARE(BookingClicked(s), -1);
    }

    // ---- fees, membership, amount ----

    void feeCharged_data()
    {
        QTest::addColumn<bool>("australia");
        QTest::addColumn<QString>("adultText");
        QTest::addColumn<QString>("childText");
        QTest::addColumn<bool>("eventMember");
        QTest::addColumn<bool>("suppressed");
        QTest::addColumn<bool>("minor");
        QTest::addColumn<bool>("walkUp");
        QTest::addColumn<int>("memberNumber");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<qint64>("fee");
        QTest::newRow("an adult event member pays the adult fee")
            << true << "10.00"
            << "5.00" << true << false << false << false << 101 << true << qint64(1000);
        QTest::newRow("Shift held: no fee") << true << "10.00"
                                            << "5.00" << true << true << false << false << 101 << false << qint64(1000);
        QTest::newRow("a minor pays the child fee")
            << true << "10.00"
            << "5.00" << true << false << true << false << 101 << true << qint64(500);
        QTest::newRow("a minor pays nothing under a free child fee")
            << false << "2.00"
            << "0.00" << true << false << true << false << 101 << false << qint64(0);
        QTest::newRow("a booking without member number paid with the booking")
            << true << "10.00"
            << "5.00" << true << false << false << false << 0 << false << qint64(1000);
        QTest::newRow("a walk-up without member number pays")
            << true << "10.00"
            << "5.00" << true << false << false << true << 0 << true << qint64(1000);
        QTest::newRow("no fee without event membership")
            << true << "10.00"
            << "5.00" << false << false << false << false << 101 << false << qint64(1000);
        QTest::newRow("an unreadable fee box counts as the Australian default")
            << true << "abc"
            << "x" << true << false << false << false << 101 << true << qint64(1000);
        QTest::newRow("inf in a fee box counts as the New Zealand default")
            << false << "inf"
            << "nan" << true << false << false << false << 101 << true << qint64(200);
        QTest::newRow("a minor under an unreadable New Zealand child box pays nothing")
            << false << "2.00"
            << "x" << true << false << true << false << 101 << false << qint64(0);
        QTest::newRow("fee boxes with cents and separators")
            << true << "1,012.35"
            << "5.00" << true << false << false << false << 101 << true << qint64(101235);
    }

    void feeCharged()
    {
        QFETCH(bool, australia);
        QFETCH(QString, adultText);
        QFETCH(QString, childText);
        QFETCH(bool, eventMember);
        QFETCH(bool, suppressed);
        QFETCH(bool, minor);
        QFETCH(bool, walkUp);
        QFETCH(int, memberNumber);
        QFETCH(bool, charged);
        QFETCH(qint64, fee);
        SignInSettings settings{australia, false, adultText, childText};
        SignInState s;
        s.EventMemberMark = eventMember ? TaskMark::Done : TaskMark::ToDo;
        s.FeeSuppressed = suppressed;
        s.Minor.Text = minor ? QStringLiteral("Child") : QString();
        s.WalkUpLine = walkUp ? 5 : -1;
        s.Booking.MemberNumber = memberNumber;
        s.BookingOwed = 2000;
        QCOMPARE(FeeCharged(s, settings), charged);
        QCOMPARE(FeeForPerson(s, settings), fee);
        QCOMPARE(AmountDue(s, settings), 2000 + (charged ? fee : 0));
    }

    void countryFeeDefaults()
    {
        QCOMPARE(CountryFeeDefaults(true).Adult, Cents(1000));
        QCOMPARE(CountryFeeDefaults(true).Child, Cents(500));
        QCOMPARE(CountryFeeDefaults(false).Adult, Cents(200));
        QCOMPARE(CountryFeeDefaults(false).Child, Cents(0));
    }

    void membershipReset_data()
    {
        QTest::addColumn<bool>("australia");
        QTest::addColumn<bool>("minor");
        QTest::addColumn<TaskMark>("membership");
        QTest::newRow("an adult must decide") << true << false << TaskMark::ToDo;
        QTest::newRow("a minor must decide when children pay") << true << true << TaskMark::ToDo;
        QTest::newRow("a minor needs nothing when children are free") << false << true << TaskMark::NotNeeded;
        QTest::newRow("an adult must decide when children are free") << false << false << TaskMark::ToDo;
    }

    void membershipReset()
    {
        QFETCH(bool, australia);
        QFETCH(bool, minor);
        QFETCH(TaskMark, membership);
        SignInState s;
        s.Minor.Text = minor ? QStringLiteral("Child") : QString();
        s.IndemnityEnabled = true;
        ResetMembership(s, australia ? australianRules() : newZealandRules());
        QCOMPARE(s.EventMemberMark, membership);
        QCOMPARE(s.AffiliateMemberMark, membership);
        QCOMPARE(s.IndemnityMark, TaskMark::ToDo);
        QVERIFY(!s.IndemnityEnabled);
        QVERIFY(s.EventMemberEnabled && s.AffiliateMemberEnabled);
    }

    void registryRecordRefresh_data()
    {
        QTest::addColumn<bool>("australia");
        QTest::addColumn<int>("expiresInDays");
        QTest::addColumn<int>("indemnityAge"); // days; -1: empty; -2: New Zealand marker
        QTest::addColumn<TaskMark>("membership");
        QTest::addColumn<bool>("indemnityEnabled");
        QTest::newRow("current, recent indemnity") << true << 30 << 10 << TaskMark::NotNeeded << false;
        QTest::newRow("current, indemnity 366 days old: not needed")
            << true << 30 << 366 << TaskMark::NotNeeded << false;
        QTest::newRow("current, indemnity 367 days old: needed") << true << 30 << 367 << TaskMark::NotNeeded << true;
        QTest::newRow("current, empty indemnity counts as very old") << true << 30 << -1 << TaskMark::NotNeeded << true;
        QTest::newRow("a New Zealand member needs an Australian indemnity")
            << true << 30 << -2 << TaskMark::NotNeeded << true;
        QTest::newRow("New Zealand rules never ask for one") << false << 30 << -1 << TaskMark::NotNeeded << false;
        QTest::newRow("lapsed: a membership to choose, no indemnity") << true << -1 << -1 << TaskMark::ToDo << false;
        QTest::newRow("the expiry day itself is past once it has begun") << true << 0 << 10 << TaskMark::ToDo << false;
    }

    void registryRecordRefresh()
    {
        QFETCH(bool, australia);
        QFETCH(int, expiresInDays);
        QFETCH(int, indemnityAge);
        QFETCH(TaskMark, membership);
        QFETCH(bool, indemnityEnabled);
        const QDate today = testNow().date();
        std::optional<double> indemnity;
        if (indemnityAge >= 0)
            indemnity = DateTimeFromQDate(today.addDays(-indemnityAge));
        else if (indemnityAge == -2)
            indemnity = -1.0;
        TClientDataSet members;
        openRegistry(members);
        addMember(members, {101, "Smith", "Robert", "", false, today.addDays(expiresInDays), indemnity});
        const SignInSettings settings = australia ? australianRules() : newZealandRules();
        SignInState s;
        ResetMembership(s, settings);
        RefreshForRegistryRecord(s, ReadRegistryPerson(members), testNow(), settings);
        QCOMPARE(s.EventMemberMark, membership);
        QCOMPARE(s.EventMemberEnabled, membership == TaskMark::ToDo);
        QCOMPARE(s.IndemnityEnabled, indemnityEnabled);
        s.NoSelection = false;
        s.GatePerson = QStringLiteral("JB");
        QCOMPARE(SaveCheck(s, nullptr).Enabled, !indemnityEnabled && membership == TaskMark::NotNeeded);
    }

    void eventMemberAnswered_data()
    {
        QTest::addColumn<bool>("australia");
        QTest::addColumn<bool>("minor");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<TaskMark>("eventMember");
        QTest::addColumn<TaskMark>("affiliateMember");
        QTest::addColumn<QString>("caption");
        QTest::newRow("yes adds the adult fee") << true << false << false << true << TaskMark::Done
                                                << TaskMark::NotNeeded << "Funds owed: $10.00 - how paid?";
        QTest::newRow("Shift held: no fee is added")
            << true << false << true << true << TaskMark::Done << TaskMark::NotNeeded << "";
        QTest::newRow("no leaves both choices to do")
            << true << false << false << false << TaskMark::ToDo << TaskMark::ToDo << "";
        QTest::newRow("a minor under a free child fee is charged nothing")
            << false << true << false << true << TaskMark::Done << TaskMark::NotNeeded << "";
    }

    void eventMemberAnswered()
    {
        QFETCH(bool, australia);
        QFETCH(bool, minor);
        QFETCH(bool, shift);
        QFETCH(bool, yes);
        QFETCH(TaskMark, eventMember);
        QFETCH(TaskMark, affiliateMember);
        QFETCH(QString, caption);
        const SignInSettings settings = australia ? australianRules() : newZealandRules();
        SignInState s = readyToSave();
        s.Booking.MemberNumber = 101;
        s.Minor.Text = minor ? QStringLiteral("Child") : QString();
        ResetMembership(s, settings);
        EventMemberAnswered(s, shift, yes, settings);
        QCOMPARE(s.FeeSuppressed, shift);
        QCOMPARE(s.EventMemberMark, eventMember);
        QCOMPARE(s.AffiliateMemberMark, affiliateMember);
        QCOMPARE(s.PaymentCaption, caption);
        QCOMPARE(s.PaymentBoxOpen, !caption.isEmpty());
        QCOMPARE(s.PaymentMark, caption.isEmpty() ? TaskMark::NotNeeded : TaskMark::ToDo);
    }

    void affiliateNeedsAnAustralianIndemnity()
    {
        for (const bool australia : {true, false}) {
            const SignInSettings settings = australia ? australianRules() : newZealandRules();
            SignInState s = readyToSave();
            ResetMembership(s, settings);
            AffiliateConfirmed(s, QStringLiteral("OVKs etc (Farrowmere)"), QStringLiteral("A77"), settings);
            QCOMPARE(s.AffiliateMemberMark, TaskMark::Done);
            QCOMPARE(s.EventMemberMark, TaskMark::NotNeeded);
            QCOMPARE(s.IndemnityEnabled, australia);
            QCOMPARE(SaveCheck(s, nullptr).Enabled, !australia);
            IndemnityAnswered(s, true);
            QVERIFY(SaveCheck(s, nullptr).Enabled);
        }
    }

    void paymentChoiceClearsWhenTheAmountChanges()
    {
        const SignInSettings settings = australianRules();
        SignInState s = readyToSave();
        ShowPaymentBox(s, 1000);
        ChoosePayment(s, PaidEFTPOS);
        QCOMPARE(s.PaymentMark, TaskMark::Done);
        QVERIFY(SaveCheck(s, nullptr).Enabled);
        s.BookingOwed = 2500;
        RecomputeAmount(s, settings);
        QVERIFY(s.HowPaid.isEmpty());
        QCOMPARE(s.PaymentMark, TaskMark::ToDo);
        QVERIFY(!SaveCheck(s, nullptr).Enabled);
    }

    void owedAmountPanel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("eventMember");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("owed");
        QTest::addColumn<QString>("caption");
        QTest::newRow("not an amount") << "abc" << false << false << qint64(700) << "Funds owed: $7.00 - how paid?";
        QTest::newRow("-10000 marks a text that does not read")
            << "-10000" << false << false << qint64(700) << "Funds owed: $7.00 - how paid?";
        QTest::newRow("zero collapses the box") << "0" << false << true << qint64(0) << "";
        QTest::newRow("a refund") << "-15" << false << true << qint64(-1500) << "REFUND DUE: $15.00 - how refunded?";
        QTest::newRow("the box shows the fee Save will add")
            << "20" << true << true << qint64(2000) << "Funds owed: $30.00 - how paid?";
    }

    void owedAmountPanel()
    {
        QFETCH(QString, text);
        QFETCH(bool, eventMember);
        QFETCH(bool, accepted);
        QFETCH(qint64, owed);
        QFETCH(QString, caption);
        const SignInSettings settings = australianRules();
        SignInState s = readyToSave();
        s.Booking.MemberNumber = 101;
        s.BookingOwed = 700;
        if (eventMember)
            EventMemberAnswered(s, false, true, settings);
        else
            RecomputeAmount(s, settings);
        QCOMPARE(AcceptOwedAmount(s, text, settings), accepted);
        QCOMPARE(s.BookingOwed, owed);
        QCOMPARE(s.PaymentCaption, caption);
        QCOMPARE(s.Amount, AmountDue(s, settings));
    }

    void owedAmountWarningText()
    {
        QCOMPARE(SignInMessages::invalidOwedAmount(QStringLiteral("abc")),
                 QStringLiteral("\"abc\" is not a valid amount - please try again."));
    }

    void membershipStatus_data()
    {
        QTest::addColumn<bool>("australia");
        QTest::addColumn<QString>("done"); // "event", "affiliate" or ""
        QTest::addColumn<bool>("matched");
        QTest::addColumn<int>("indemnity"); // -1: the New Zealand marker; 0: empty; 1: a date
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("number");
        QTest::newRow("event member, registry number kept") << true << "event" << true << 1 << "Event"
                                                            << "101";
        QTest::newRow("an affiliate, even when matched") << true << "affiliate" << true << 1 << "OVKs etc (Farrowmere)"
                                                         << "A77";
        QTest::newRow("a matched current member") << true << "" << true << 1 << "Current"
                                                  << "101";
        QTest::newRow("a New Zealand member under Australian rules") << true << "" << true << -1 << "MRV NZ Inc."
                                                                     << "101";
        QTest::newRow("an Australian member under New Zealand rules")
            << false << "" << true << 1 << "MRV Ltd (Australia)"
            << "101";
        QTest::newRow("an empty indemnity date is Australian") << false << "" << true << 0 << "MRV Ltd (Australia)"
                                                               << "101";
        QTest::newRow("a New Zealand member under New Zealand rules") << false << "" << true << -1 << "Current"
                                                                      << "101";
        QTest::newRow("nobody matched") << true << "" << false << 1 << "Event"
                                        << "";
    }

    void membershipStatus()
    {
        QFETCH(bool, australia);
        QFETCH(QString, done);
        QFETCH(bool, matched);
        QFETCH(int, indemnity);
        QFETCH(QString, status);
        QFETCH(QString, number);
        const SignInSettings settings = australia ? australianRules() : newZealandRules();
        TClientDataSet members;
        openRegistry(members);
        std::optional<double> date;
        if (indemnity != 0)
            date = indemnity < 0 ? -1.0 : EncodeDate(2025, 1, 10);
        addMember(members, {101, "Smith", "Robert", "", false, QDate(2026, 1, 1), date});
        SignInState s = readyToSave();
        s.RegistryMatch = matched;
        s.Registry = ReadRegistryPerson(members);
        if (done == u"event")
            EventMemberAnswered(s, false, true, settings);
        else if (done == u"affiliate")
            AffiliateConfirmed(s, QStringLiteral("OVKs etc (Farrowmere)"), QStringLiteral("A77"), settings);
        const MembershipRecord record = MembershipStatus(s, settings);
        QCOMPARE(record.Status, status);
        QCOMPARE(record.MemberNumber, number);
    }
};

QTEST_GUILESS_MAIN(TestSignIn)
#include "tst_signin.moc"
