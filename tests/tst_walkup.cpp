// Walk-ups and affiliates without widgets: the price list, the day labels and today's
// days, the fee rule, the e-mail and OK rules, the dialog's rules in the order staff
// meet them, the walk-up's booking ID, the walk-up line, and the affiliate number.
#include "SignInFixtures.h"
#include "gate/BookingFile.h"
#include "platform/TollwardError.h"
#include "signin/Affiliate.h"
#include "signin/GateRecordLine.h"
#include "signin/Membership.h"
#include "signin/WalkUp.h"
#include "util/IniFile.h"
#include "util/mrvaUtils.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace signinfixtures;

namespace {

const QStringList demoPrices{"Days=F,Sa,Su,M", "Adult (18+)=A,60,15,25,25,10", "Youth (16-17)=Y,30,8,12,12,5",
                             "Infant (under 5)=I,0,0,0,0,0"};

BookingRules walkUpRules()
{
    BookingRules rules = bookingRules();
    rules.CasualFieldNames = {"Mundane Name=First Name[+]Last Name",
                              "Age Category=Age",
                              "Email=E-mail",
                              "Booking Type=Ticket",
                              "Booking ID=Booking ID",
                              "Owed=Owed"};
    return rules;
}

WalkUpResults adultDayTrip()
{
    WalkUpResults r;
    r.Name = QStringLiteral("Wal Kup");
    r.TypeLabel = QStringLiteral("Adult (18+)");
    r.TypeText = QStringLiteral("A Day");
    r.Fee = QStringLiteral("40");
    r.DayInfo = QStringLiteral("F,Sa");
    r.Email = QStringLiteral("wal@example.org");
    return r;
}

QList<int> ints(const QString &text)
{
    QList<int> list;
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts))
        list.append(item.toInt());
    return list;
}

} // namespace

class TestWalkUp : public QObject {
    Q_OBJECT

private slots:
    // ---- price list ----

    void priceList_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("dayText");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("the days and the types in file order")
            << demoPrices << "F,Sa,Su,M" << QStringList{"Adult (18+)", "Youth (16-17)", "Infant (under 5)"};
        QTest::newRow("Days is found ignoring case")
            << QStringList{"Child=C,5", "DAYS=Sa,Su"} << "Sa,Su" << QStringList{"Child"};
        QTest::newRow("without Days there are no days") << QStringList{"Child=C,5"} << "" << QStringList{"Child"};
        QTest::newRow("a later Days entry wins") << QStringList{"Days=F", "days=Sa"} << "Sa" << QStringList{};
    }

    void priceList()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, dayText);
        QFETCH(QStringList, types);
        const CasualPriceList prices = ReadCasualPrices(entries);
        QCOMPARE(prices.DayText, dayText);
        QCOMPARE(prices.TypeLabels, types);
    }

    void typeValueIsTheFirstOfItsName()
    {
        const CasualPriceList prices = ReadCasualPrices({"Adult=A,40", "ADULT=B,50", "Child=C,5"});
        QCOMPARE(CasualTypeValue(prices, "adult"), QStringLiteral("A,40"));
        QCOMPARE(CasualTypeValue(prices, "Elder"), QString());
    }

    // A "Days" value holding a double quote: its labels are those comma text gives.
    void dayLabels_data()
    {
        QTest::addColumn<QString>("dayText");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("plain labels") << "F,Sa,Su,M" << QStringList{"F", "Sa", "Su", "M"};
        QTest::newRow("a quoted label keeps its comma") << "F,\"Sa, Su\",M" << QStringList{"F", "Sa, Su", "M"};
        QTest::newRow("a quote inside a label stays") << "F,Sa\"x,M" << QStringList{"F", "Sa\"x", "M"};
        QTest::newRow("an unclosed quote runs to the end less one") << "\"F,Sa" << QStringList{"F,S"};
        QTest::newRow("a blank ends a label") << "F Sa" << QStringList{"F", "Sa"};
        QTest::newRow("an empty value has no days") << "" << QStringList{};
    }

    void dayLabels()
    {
        QFETCH(QString, dayText);
        QFETCH(QStringList, labels);
        QCOMPARE(CasualDayLabels(dayText), labels);
    }

    void todaysDays_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("chosen");
        const QStringList days{"F", "Sa", "Su", "M"};
        QTest::newRow("Friday chooses F") << days << "Fri"
                                          << "0";
        QTest::newRow("Sunday chooses Su") << days << "Sun"
                                           << "2";
        QTest::newRow("a weekday without a label chooses none") << days << "Thu"
                                                                << "";
        QTest::newRow("S is chosen on Saturday") << QStringList{"F", "S"} << "Sat"
                                                 << "1";
        QTest::newRow("and on Sunday") << QStringList{"F", "S"} << "Sun"
                                       << "1";
        QTest::newRow("case is ignored") << QStringList{"fri", "SAT"} << "Sat"
                                         << "1";
        QTest::newRow("a label longer than the name is not chosen") << QStringList{"Friday"} << "Fri"
                                                                    << "";
        QTest::newRow("a locale's name with a full stop") << QStringList{"ven", "sam"} << "ven."
                                                          << "0";
    }

    void todaysDays()
    {
        QFETCH(QStringList, labels);
        QFETCH(QString, today);
        QFETCH(QString, chosen);
        QCOMPARE(TodaysDays(labels, today), ints(chosen));
    }

    // ---- fee ----

    void fee_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fullEvent");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("fee");
        QTest::newRow("full event: the full-event fee") << "A,40,15,20,20" << true << ""
                                                        << "40";
        QTest::newRow("the 2nd and 3rd days") << "A,40,15,20,20" << false << "1,2"
                                              << "40";
        QTest::newRow("only the 4th day: no fee of its own") << "A,40,15,20,20" << false << "3"
                                                             << "0";
        QTest::newRow("the shortest decimal") << "C,20,12.5,10" << false << "0,1"
                                              << "22.5";
        QTest::newRow("cents add up exactly") << "C,20,5.05,0.10" << false << "0,1"
                                              << "5.15";
        QTest::newRow("an unreadable fee counts 0") << "A,40,x,20" << false << "0,1"
                                                    << "20";
        QTest::newRow("full event as written") << "A,$40.00,15" << true << ""
                                               << "$40.00";
        QTest::newRow("a free type") << "I,0,0,0" << false << "0,2"
                                     << "0";
        QTest::newRow("a type with only its age code, full event") << "F" << true << ""
                                                                   << "";
        QTest::newRow("a full-event fee only, day trip") << "A,40" << false << "0"
                                                         << "0";
    }

    void fee()
    {
        QFETCH(QString, value);
        QFETCH(bool, fullEvent);
        QFETCH(QString, days);
        QFETCH(QString, fee);
        QString age, rest;
        SplitAtText(value, ",", age, rest);
        const CasualFee result = CasualFeeFor("Type", value, rest, fullEvent, ints(days));
        QCOMPARE(result.Error, QString());
        QCOMPARE(result.Text, fee);
    }

    void dayTripOfATypeWithoutFeesFails()
    {
        const CasualFee result = CasualFeeFor("Helper", "H", QString(), false, {0});
        QVERIFY(result.Text.isEmpty());
        QVERIFY2(result.Error.startsWith(QLatin1String("The walk-up price \"Helper=H\" has no fees for a day trip.")),
                 qPrintable(result.Error));
    }

    void shortestAmounts_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole dollars") << qint64(3500) << "35";
        QTest::newRow("one decimal") << qint64(2250) << "22.5";
        QTest::newRow("two decimals") << qint64(2205) << "22.05";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("a refund") << qint64(-325) << "-3.25";
    }

    void shortestAmounts()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, text);
        QCOMPARE(ShortestAmountText(cents), text);
    }

    // ---- e-mail and OK ----

    void emailRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("four characters with @ and . are not enough") << "a@b." << false;
        QTest::newRow("one more letter is valid") << "a@b.c" << true;
        QTest::newRow("no at sign") << "ab.cde" << false;
        QTest::newRow("no full stop") << "ab@cde" << false;
        QTest::newRow("empty") << "" << false;
    }

    void emailRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEmail(text), valid);
    }

    void okRule_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("emailError");
        QTest::newRow("everything given") << "" << true << false;
        QTest::newRow("no type") << "type=-1" << false << false;
        QTest::newRow("no name") << "name=" << false << false;
        QTest::newRow("an empty e-mail shows no error") << "email=" << false << false;
        QTest::newRow("an e-mail that is not valid") << "email=a@b." << false << true;
        QTest::newRow("no day on a day trip") << "days=" << false << false;
        QTest::newRow("a fee of letters") << "fee=abc" << false << false;
        QTest::newRow("a fee of 0 is a fee") << "fee=0" << true << false;
        QTest::newRow("an empty fee") << "fee=" << false << false;
        QTest::newRow("the full event needs no day") << "full" << true << false;
    }

    void okRule()
    {
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        QFETCH(bool, emailError);
        CasualDialogState s;
        QCOMPARE(SetUpCasual(s, demoPrices, "Wal Kup", "wal@example.org", true, "Fri"), QString());
        const QString key = change.section(u'=', 0, 0), value = change.section(u'=', 1);
        if (key == u"type")
            ChooseCasualType(s, value.toInt());
        else if (key == u"name")
            s.Name = value;
        else if (key == u"email")
            s.Email = value;
        else if (key == u"days")
            ChooseCasualDays(s, {});
        else if (key == u"fee")
            s.Fee = value;
        else if (key == u"full") {
            ChooseCasualAttendance(s, true);
            ChooseCasualDays(s, {});
        }
        QCOMPARE(CasualOkEnabled(s), enabled);
        QCOMPARE(CasualEmailErrorShown(s), emailError);
    }

    // ---- the dialog's rules as staff meet them ----

    void setUpOnAFriday()
    {
        CasualDialogState s;
        QCOMPARE(SetUpCasual(s, demoPrices, "Wal Kup", "", true, "Fri"), QString());
        QCOMPARE(s.Prices.TypeLabels.size(), 3);
        QCOMPARE(s.Days, (QStringList{"F", "Sa", "Su", "M"}));
        QVERIFY(s.DayTripOffered);
        QVERIFY(!s.FullEvent);
        QCOMPARE(s.Type, 0); // an adult gets the first type
        QCOMPARE(s.ChosenDays, QList<int>{0});
        QCOMPARE(s.DayInfo, QStringLiteral("F"));
        QCOMPARE(s.AttendanceWord, QStringLiteral("Day"));
        QCOMPARE(s.AgeCode, QStringLiteral("A"));
        QCOMPARE(s.Fee, QStringLiteral("15"));
    }

    void setUpWithoutTheAdultFlagChoosesNoType()
    {
        CasualDialogState s;
        SetUpCasual(s, demoPrices, "", "", false, "Sat");
        QCOMPARE(s.Type, -1);
        QCOMPARE(s.ChosenDays, QList<int>{1});
        QCOMPARE(s.Fee, QString()); // nothing to price yet
        QCOMPARE(ChooseCasualType(s, 1), QString());
        QCOMPARE(s.AgeCode, QStringLiteral("Y"));
        QCOMPARE(s.Fee, QStringLiteral("12"));
    }

    void withoutDaysOnlyTheFullEvent()
    {
        CasualDialogState s;
        SetUpCasual(s, {"Adult=A,60", "Child=C,20"}, "Wal Kup", "", true, "Fri");
        QVERIFY(!s.DayTripOffered);
        QVERIFY(s.FullEvent);
        QVERIFY(s.Days.isEmpty());
        QCOMPARE(s.AttendanceWord, QStringLiteral("Full"));
        QCOMPARE(s.Fee, QStringLiteral("60"));
        ChooseCasualAttendance(s, false); // no day trip to choose
        QVERIFY(s.FullEvent);
    }

    void attendanceDaysAndTypeReplaceTheFee()
    {
        CasualDialogState s;
        SetUpCasual(s, demoPrices, "Wal Kup", "wal@example.org", true, "Fri");
        s.Fee = QStringLiteral("99"); // typed by hand for an extra night
        QCOMPARE(ChooseCasualDays(s, {0, 1, 2}), QString());
        QCOMPARE(s.Fee, QStringLiteral("65"));
        QCOMPARE(s.DayInfo, QStringLiteral("F,Sa,Su"));

        ChooseCasualAttendance(s, true);
        QCOMPARE(s.AttendanceWord, QStringLiteral("Full"));
        QCOMPARE(s.DayInfo, QString());
        QVERIFY(s.ChosenDays.isEmpty());
        QCOMPARE(s.Fee, QStringLiteral("60"));

        // Back to a day trip: no day chosen, so nothing is priced and OK waits for a day.
        ChooseCasualAttendance(s, false);
        QCOMPARE(s.AttendanceWord, QStringLiteral("Day"));
        QCOMPARE(s.Fee, QStringLiteral("60"));
        QVERIFY(!CasualOkEnabled(s));
        ChooseCasualDays(s, {3});
        QCOMPARE(s.Fee, QStringLiteral("10"));
        ChooseCasualType(s, 2);
        QCOMPARE(s.Fee, QStringLiteral("0"));
        QVERIFY(CasualOkEnabled(s)); // a free infant

        const WalkUpResults r = CasualResults(s);
        QCOMPARE(r.TypeLabel, QStringLiteral("Infant (under 5)"));
        QCOMPARE(r.TypeText, QStringLiteral("I Day"));
        QCOMPARE(r.DayInfo, QStringLiteral("M"));
        QCOMPARE(r.Fee, QStringLiteral("0"));
    }

    void aTypeWithoutFeesOnADayTripKeepsTheFee()
    {
        CasualDialogState s;
        SetUpCasual(s, {"Days=F,Sa", "Adult=A,40,15,20", "Helper=H"}, "Wal Kup", "wal@example.org", true, "Fri");
        QCOMPARE(s.Fee, QStringLiteral("15"));
        const QString failure = ChooseCasualType(s, 1);
        QVERIFY(failure.contains(QLatin1String("Helper=H")));
        QCOMPARE(s.Fee, QStringLiteral("15"));
        QCOMPARE(s.AgeCode, QStringLiteral("H"));
        // The days still follow the clicks.
        QVERIFY(!ChooseCasualDays(s, {0, 1}).isEmpty());
        QCOMPARE(s.DayInfo, QStringLiteral("F,Sa"));
        // The full event of such a type has an empty fee, which is no amount.
        QCOMPARE(ChooseCasualAttendance(s, true), QString());
        QCOMPARE(s.Fee, QString());
        QVERIFY(!CasualOkEnabled(s));
    }

    // ---- booking ID ----

    void bookingIdIsDrawnAgainWhileTaken()
    {
        QRandomGenerator first(1234);
        const QString firstDraw = NewWalkUpBookingID({}, first);
        QVERIFY2(QRegularExpression(QStringLiteral("^Casual([0-9]|[1-9][0-9]{1,4})$")).match(firstDraw).hasMatch(),
                 qPrintable(firstDraw));
        QRandomGenerator again(1234);
        const QString secondDraw = NewWalkUpBookingID({firstDraw, QStringLiteral("B12")}, again);
        QVERIFY(secondDraw != firstDraw);
        QVERIFY(secondDraw.startsWith(QLatin1String("Casual")));
    }

    void bookingIdFailsWhenEveryNumberIsTaken()
    {
        QSet<QString> taken;
        for (int i = 0; i < 100000; ++i)
            taken.insert(QStringLiteral("Casual") + QString::number(i));
        taken.insert(QStringLiteral("Casual007")); // no draw gives this one
        QRandomGenerator random(1);
        QVERIFY_THROWS_EXCEPTION(TollwardError, NewWalkUpBookingID(taken, random));
        taken.remove(QStringLiteral("Casual4711"));
        QCOMPARE(NewWalkUpBookingID(taken, random), QStringLiteral("Casual4711"));
    }

    void takenBookingIdsIncludeFilteredRecords()
    {
        Gate gate;
        gate.module.AppendGateRecord(
            QStringLiteral("\"01/06/2025 10:00\",\"Casual17\",\"Wal Kup\",\"\",\"\",\"\",\"Event\",\"\",\"\",\"\",\"\","
                           "\"\",\"\",\"\",\"JB\",\"\""));
        gate.module.SetTableFilter(QStringLiteral("Smith"), false, gate.module.cdsBookings);
        QCOMPARE(gate.module.cdsBookings.RecordCount(), 1);
        const QSet<QString> taken = TakenBookingIDs(gate.module.cdsBookings, gate.module.cdsGate);
        QCOMPARE(taken, (QSet<QString>{"B12", "B13", "B14", "Casual17"}));
    }

    // ---- the walk-up line ----

    void walkUpLineIsFilledAndSummarised()
    {
        Gate gate(true, walkUpRules());
        QStringList lines = gate.lines;
        const qsizetype before = lines.size();
        SignInState s;
        const SignInSettings settings = australianRules();
        const SummaryResult summary = WalkUpConfirmed(s, gate.module, lines, adultDayTrip(), QStringLiteral("Casual42"),
                                                      settings);
        QCOMPARE(lines.size(), before + 1);
        QCOMPARE(s.WalkUpLine, int(before));
        QCOMPARE(SplitCommaText(lines.last()).size(), 91);
        QCOMPARE(s.WalkUpName, QStringLiteral("Wal Kup"));
        QCOMPARE(s.WalkUpMark, TaskMark::Done);
        QVERIFY(!s.NoSelection);
        QCOMPARE(summary.MundaneName, QStringLiteral("Wal Kup"));
        QVERIFY(summary.Shown);
        // The booking owed amount comes from the walk-up's fee, through [ActionFields] "Owed".
        QCOMPARE(s.BookingOwed, Cents(4000));
        QCOMPARE(s.EventMemberMark, TaskMark::ToDo); // no registry record: the membership is reset
        const auto field = [&](const char *name) { return gate.module.GetBookingField(name, s.CurrentBookingRow); };
        QCOMPARE(field("Mundane Name"), QStringLiteral("Wal Kup"));
        QCOMPARE(field("Age Category"), QStringLiteral("Adult (18+)"));
        QCOMPARE(field("Email"), QStringLiteral("wal@example.org"));
        QCOMPARE(field("Booking Type"), QStringLiteral("A Day F,Sa"));
        QCOMPARE(field("Booking ID"), QStringLiteral("Casual42"));
        QCOMPARE(field("Owed"), QStringLiteral("40"));
    }

    void negatedCriteriaArePresetForAWalkUp()
    {
        BookingRules rules = walkUpRules();
        rules.ActionFields.append("Action1=Notes,!,Read the note: %s");
        rules.ReminderFields.append("Paid=Member No,!Yes");
        Gate gate(true, rules);
        QStringList lines = gate.lines;
        SignInState s;
        WalkUpConfirmed(s, gate.module, lines, adultDayTrip(), "Casual1", australianRules());
        QCOMPARE(SplitCommaText(lines.last()).value(4), QStringLiteral("Yes")); // Member No
        QCOMPARE(s.Actions[0].Text, QString()); // "!" alone is not preset, and empty notes show nothing
    }

    void aWalkUpEnteredAgainReplacesItsLine()
    {
        Gate gate(true, walkUpRules());
        QStringList lines = gate.lines;
        const qsizetype before = lines.size();
        SignInState s;
        WalkUpConfirmed(s, gate.module, lines, adultDayTrip(), "Casual1", australianRules());
        WalkUpResults second = adultDayTrip();
        second.Name = QStringLiteral("Wal Kupper");
        WalkUpConfirmed(s, gate.module, lines, second, "Casual2", australianRules());
        QCOMPARE(lines.size(), before + 1);
        QCOMPARE(s.WalkUpLine, int(before));
        QCOMPARE(gate.module.GetBookingField("Mundane Name", SplitCommaText(lines.last())),
                 QStringLiteral("Wal Kupper"));
        // ChangeFilters drops the one line left, and the list is as it was.
        QCOMPARE(FilterChanged(s, true, australianRules()), int(before));
    }

    void aMissingCasualFieldChangesNothing()
    {
        BookingRules rules = walkUpRules();
        rules.CasualFieldNames.removeLast(); // no "Owed"
        Gate gate(true, rules);
        QStringList lines = gate.lines;
        SignInState s;
        s.NoSelection = false;
        s.RegistryMatch = true;
        s.WalkUpMark = TaskMark::ToDo;
        try {
            WalkUpConfirmed(s, gate.module, lines, adultDayTrip(), "Casual1", australianRules());
            QFAIL("no error");
        } catch (const TollwardError &e) {
            QVERIFY2(e.message().startsWith(QLatin1String("SetCasualField: field \"Owed\" not found")),
                     qPrintable(e.message()));
        }
        QCOMPARE(lines, gate.lines);
        QCOMPARE(s.WalkUpLine, -1);
        QCOMPARE(s.WalkUpMark, TaskMark::ToDo); // Save stays refused
        QCOMPARE(s.WalkUpName, QString());
    }

    void aMatchedMemberKeepsTheMembershipDecidedBefore()
    {
        Gate gate(true, walkUpRules());
        QStringList lines = gate.lines;
        const SignInSettings settings = australianRules();
        SignInState s;
        s.NoSelection = false;
        s.RegistryMatch = true;
        ResetMembership(s, settings);
        AffiliateConfirmed(s, QStringLiteral("MRV Inc. (USA)"), QStringLiteral("12345"), settings);
        WalkUpConfirmed(s, gate.module, lines, adultDayTrip(), "Casual1", settings);
        QCOMPARE(s.AffiliateMemberMark, TaskMark::Done);
        QVERIFY(s.IndemnityEnabled);
        QCOMPARE(s.AffiliateName, QStringLiteral("MRV Inc. (USA)"));
        QCOMPARE(s.AffiliateMemberNumber, QStringLiteral("12345"));
        const MembershipRecord record = MembershipStatus(s, settings);
        QCOMPARE(record.Status, QStringLiteral("MRV Inc. (USA)"));
        QCOMPARE(record.MemberNumber, QStringLiteral("12345"));
    }

    // The demo event's settings carry what a walk-up needs: a day list, several types, one
    // of them free, and the six walk-up fields in columns the sign-in reads them back from.
    void theDemoEventSignsInAWalkUp()
    {
        const IniFile ini = IniFile::load(QStringLiteral(TOLLWARD_SOURCE_DIR "/demo/Demo.INI"));
        const BookingRules rules = ReadBookingRules(ini);
        FakePrompter prompter;
        FakeShell shell;
        TdmGate gate(prompter, shell);
        QStringList lines = ReadTextFileLines(QStringLiteral(TOLLWARD_SOURCE_DIR "/demo/bookings.csv"));
        gate.ImportBookings(lines, rules, false, true);
        QVERIFY(gate.cdsBookings.RecordCount() > 100);

        CasualDialogState dialog;
        QCOMPARE(SetUpCasual(dialog, ini.sectionLines(QStringLiteral("CasualPrices")), "Wal Kup", "wal@example.org",
                             false, "Sat"),
                 QString());
        QVERIFY(dialog.Days.size() >= 2);
        QVERIFY(dialog.Prices.TypeLabels.size() >= 3);
        bool free = false;
        for (int type = 0; type < dialog.Prices.TypeLabels.size(); ++type) {
            QCOMPARE(ChooseCasualType(dialog, type), QString());
            QCOMPARE(ChooseCasualAttendance(dialog, true), QString());
            QVERIFY2(CasualOkEnabled(dialog), qPrintable(dialog.Prices.TypeLabels[type]));
            free = free || dialog.Fee == u"0";
            ChooseCasualAttendance(dialog, false);
            ChooseCasualDays(dialog, {0, 1});
            QVERIFY2(CasualOkEnabled(dialog), qPrintable(dialog.Prices.TypeLabels[type]));
        }
        QVERIFY(free);

        ChooseCasualType(dialog, 0);
        SignInState s;
        WalkUpConfirmed(s, gate, lines, CasualResults(dialog), "Casual4711", australianRules());
        const GateRecordComposition record = ComposeGateRecord(s, gate, australianRules(), testNow());
        QCOMPARE(record.Values.mid(1, 4), (QStringList{"Casual4711", "Wal Kup", "", "wal@example.org"}));
        QCOMPARE(record.Values[8], CasualResults(dialog).TypeText + u' ' + dialog.DayInfo);
        QCOMPARE(record.Values[9], dialog.Prices.TypeLabels[0]);
        QCOMPARE(s.BookingOwed, ReadCents(dialog.Fee).value());
    }

    // ---- affiliate ----

    void affiliateNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("warning");
        const QString check = QStringLiteral("Please check expiry date before clicking OK");
        QTest::newRow("nothing typed") << "" << false << "";
        QTest::newRow("a card number") << "12345" << true << check;
        QTest::newRow("seven digits, as many as are kept") << "1234567" << true << check;
        QTest::newRow("eight digits would be cut") << "12345678" << false << "At most 7 digits";
        QTest::newRow("leading zeros count as digits kept") << "00001234567" << false << "At most 7 digits";
        QTest::newRow("zero") << "0" << false << check;
        QTest::newRow("a negative number") << "-5" << false << check;
        QTest::newRow("letters") << "abc" << false << check;
        QTest::newRow("a blank inside") << "123 45" << false << check;
    }

    void affiliateNumber()
    {
        QFETCH(QString, number);
        QFETCH(bool, ok);
        QFETCH(QString, warning);
        QCOMPARE(AffiliateOkEnabled(0, number), ok);
        QCOMPARE(AffiliateWarningText(number), warning);
        QVERIFY(!AffiliateOkEnabled(-1, number)); // no society chosen
    }

    void affiliateSetUpChoice_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chosen");
        QTest::newRow("no name: the first society") << "" << 0;
        QTest::newRow("the name chosen before") << "OVKs etc (Farrowmere)" << 1;
        QTest::newRow("ignoring case") << "mrv inc. (usa)" << 0;
        QTest::newRow("a name not listed: the first") << "MRV Ltd" << 0;
    }

    void affiliateSetUpChoice()
    {
        QFETCH(QString, name);
        QFETCH(int, chosen);
        QCOMPARE(AffiliateSetUpChoice(name), chosen);
        QCOMPARE(AffiliateSocieties(), (QStringList{"MRV Inc. (USA)", "OVKs etc (Farrowmere)", ""}));
    }
};

QTEST_GUILESS_MAIN(TestWalkUp)
#include "tst_walkup.moc"
