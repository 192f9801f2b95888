// Booking-to-registry matching: first names, the lookup steps, the name check and
// what a match does to the membership marks and the minor notice.
#include "SignInFixtures.h"
#include "signin/Matching.h"
#include "signin/SignInScreen.h"

#include <QtTest>

using namespace signinfixtures;

namespace {

const QDate nextYear(2026, 3, 1);
const QDate lastYear(2024, 3, 1);

// Ordered by last name the table reads: (empty) Cher, Adams, Anne Smith, Smith Robert,
// Smith Rob, Smith-Jones, Smythe.
void fillRegistry(TClientDataSet &members)
{
    openRegistry(members);
    addMember(members, {101, "Smith", "Robert", "Lord Robert", false, nextYear, {}});
    addMember(members, {102, "Smith-Jones", "Jane", "", false, nextYear, {}});
    addMember(members, {103, "Anne Smith", "Mary", "", false, nextYear, {}});
    addMember(members, {104, "Smythe", "Zed", "", false, lastYear, {}});
    addMember(members, {105, "", "Cher", "", false, nextYear, {}});
    addMember(members, {106, "Adams", "Amy", "Lady Amy", false, lastYear, {}});
    addMember(members, {108, "Smith", "Rob", "", true, nextYear, {}});
}

SignInState personSelected(const QString &name, int number, const QString &gateId = QString())
{
    SignInState s;
    s.NoSelection = false;
    s.Booking.MundaneName = name;
    s.Booking.MemberNumber = number;
    s.Booking.GateID = gateId;
    return s;
}

} // namespace

class TestMatching : public QObject {
    Q_OBJECT

private slots:
    void firstNamesAgree_data()
    {
        QTest::addColumn<QString>("registry");
        QTest::addColumn<QString>("booking");
        QTest::addColumn<bool>("agree");
        QTest::newRow("a shortened first name agrees") << "ROBERT"
                                                       << "Rob" << true;
        QTest::newRow("a longer booking name does not") << "Rob"
                                                        << "Robert" << false;
        QTest::newRow("a listed nickname agrees with any registry name") << "Robert"
                                                                         << "bob" << true;
        QTest::newRow("SUE agrees with a name it does not begin") << "Margaret"
                                                                  << "Sue" << true;
        QTest::newRow("a tail of a listed name is found in the list") << "Richard"
                                                                      << "ICK" << true;
        QTest::newRow("an empty booking first name always agrees") << "Jane"
                                                                   << "" << true;
        QTest::newRow("an unlisted different name does not agree") << "Jane"
                                                                   << "Mary" << false;
        QTest::newRow("a name not followed by a comma in the list does not agree") << "Tom"
                                                                                   << "TOMMY" << false;
    }

    void firstNamesAgree()
    {
        QFETCH(QString, registry);
        QFETCH(QString, booking);
        QFETCH(bool, agree);
        QCOMPARE(FirstNamesAgree(registry, booking), agree);
    }

    void nicknameListHoldsTwentyOneNames()
    {
        QCOMPARE(NicknameList.count(u','), 21);
        QVERIFY(NicknameList.endsWith(u','));
    }

    void splitMundaneName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("two words") << "Bob Smith"
                                   << "Bob"
                                   << "Smith";
        QTest::newRow("the last name keeps its blanks") << "Mary Anne Smith"
                                                        << "Mary"
                                                        << "Anne Smith";
        QTest::newRow("blanks around the name are removed") << "  Cher  "
                                                            << "Cher"
                                                            << "";
    }

    void splitMundaneName()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QString f, l;
        SplitMundaneName(name, f, l);
        QCOMPARE(f, first);
        QCOMPARE(l, last);
    }

    void locateInRegistry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mrvName");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("gridFocus");
        QTest::addColumn<bool>("matched");
        QTest::addColumn<bool>("checkedByNumber");
        QTest::addColumn<int>("current");

        QTest::newRow("by member number, picked in the bookings grid") << "Bob Smith"
                                                                       << "" << 101 << true << true << true << 101;
        QTest::newRow("by member number with the focus elsewhere: no name check")
            << "Bob Smith"
            << "" << 101 << false << true << false << 101;
        QTest::newRow("a number nobody has falls through to the full name")
            << "Jane Smith-Jones"
            << "" << 999 << true << true << false << 102;
        QTest::newRow("by full name, ignoring case") << "jane SMITH-JONES"
                                                     << "" << 0 << true << true << false << 102;
        QTest::newRow("a three-word name is first name and a two-word last name")
            << "Mary Anne Smith"
            << "" << 0 << false << true << false << 103;
        QTest::newRow("by society name, blanks removed and case ignored")
            << "Nobody Known"
            << "  lady amy " << 0 << false << true << false << 106;
        QTest::newRow("a one-word name matches a record without last name") << "Cher"
                                                                            << "" << 0 << false << true << false << 105;
        QTest::newRow("not found: positioned on the first record of that last name")
            << "Zoe Smith"
            << "" << 0 << false << false << false << 101;
        QTest::newRow("not found: positioned on a last name beginning with its first two letters")
            << "Al Adamson"
            << "" << 0 << false << false << false << 106;
        QTest::newRow("a one-word name nobody has: positioned on an empty last name")
            << "Prince"
            << "" << 0 << false << false << false << 105;
    }

    void locateInRegistry()
    {
        QFETCH(QString, name);
        QFETCH(QString, mrvName);
        QFETCH(int, number);
        QFETCH(bool, gridFocus);
        QFETCH(bool, matched);
        QFETCH(bool, checkedByNumber);
        QFETCH(int, current);

        TClientDataSet members;
        fillRegistry(members);
        // The filter box's text hides every member; the match must see them all.
        members.OnFilterRecord = [](TClientDataSet &, bool &accept) { accept = false; };
        members.SetFiltered(true);
        QVERIFY(locateMember(members, 104) == false);

        BookingKeys booking;
        booking.MundaneName = name;
        booking.MRVName = mrvName;
        booking.MemberNumber = number;
        const RegistryLookup lookup = LocateInRegistry(members, booking, gridFocus);
        QCOMPARE(lookup.Matched, matched);
        QCOMPARE(lookup.CheckedByNumber, checkedByNumber);
        QCOMPARE(currentMember(members), current);
        QVERIFY(!members.Filtered());
        QCOMPARE(members.IndexName(), QStringLiteral("iLast Name"));
    }

    void nameCheckWarning_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("gridFocus");
        QTest::addColumn<QString>("gateId");
        QTest::addColumn<bool>("warned");
        QTest::newRow("Bob against Robert: BOB is a nickname") << "Bob Smith" << 101 << true << "" << false;
        QTest::newRow("Rob against Robert: a shortened name") << "Rob Smith" << 101 << true << "" << false;
        QTest::newRow("Robert against Rob is warned") << "Robert Smith" << 108 << true << "" << true;
        QTest::newRow("the last names must be equal") << "Jane Smith" << 102 << true << "" << true;
        QTest::newRow("no check when the grid did not have the focus") << "Jane Smith" << 102 << false << "" << false;
        QTest::newRow("no warning for a person already signed in") << "Jane Smith" << 102 << true << "A004" << false;
    }

    void nameCheckWarning()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(bool, gridFocus);
        QFETCH(QString, gateId);
        QFETCH(bool, warned);
        TClientDataSet members;
        fillRegistry(members);
        SignInState s = personSelected(name, number, gateId);
        const MatchOutcome outcome = MatchBooking(s, members, gridFocus, testNow(), SignInSettings());
        QVERIFY(outcome.Matched);
        QVERIFY(s.RegistryMatch);
        QCOMPARE(currentMember(members), number);
        QCOMPARE(!outcome.Warning.isEmpty(), warned);
    }

    void nameCheckWarningText()
    {
        TClientDataSet members;
        fillRegistry(members);
        SignInState s = personSelected(QStringLiteral("Robert Smith"), 108);
        const MatchOutcome outcome = MatchBooking(s, members, true, testNow(), SignInSettings());
        QCOMPARE(outcome.Warning,
                 QStringLiteral("The Registry name of Rob Smith doesn't precisely match the\r\n"
                                "Booking name of Robert Smith for membership number 108.\r\n\r\n"
                                "If you agree, the membership number they provided may be incorrect - check!\r\n\r\n"
                                "(If incorrect, use the Registry scrollbar to find them by their last name and\r\n"
                                "click on the correct record)."));
    }

    void matchSetsMinorNoticeAndMembership_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("bookingMinor"); // the minor notice the booking's entry gave
        QTest::addColumn<QString>("minorText");
        QTest::addColumn<TaskMark>("eventMember");
        QTest::addColumn<bool>("eventMemberEnabled");

        const QString fromRegistry = QStringLiteral("TO DO - ") + RegistryMinorNotice;
        QTest::newRow("a minor in the registry gets the notice")
            << "Rob Smith" << 108 << "" << fromRegistry << TaskMark::NotNeeded << false;
        QTest::newRow("an adult in the registry clears the booking's notice") << "Jane Smith-Jones" << 102 << "Child"
                                                                              << "" << TaskMark::NotNeeded << false;
        QTest::newRow("a lapsed member must choose a membership") << "Amy Adams" << 106 << ""
                                                                  << "" << TaskMark::ToDo << true;
        QTest::newRow("unmatched: positioned on a current member, still to choose; the booking's notice stays")
            << "Zoe Smith" << 0 << "Child"
            << "TO DO - Child" << TaskMark::ToDo << true;
    }

    void matchSetsMinorNoticeAndMembership()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QFETCH(QString, bookingMinor);
        QFETCH(QString, minorText);
        QFETCH(TaskMark, eventMember);
        QFETCH(bool, eventMemberEnabled);
        TClientDataSet members;
        fillRegistry(members);
        SignInSettings settings;
        SignInState s = personSelected(name, number);
        SetMinorNotice(s, bookingMinor, settings);
        MatchBooking(s, members, false, testNow(), settings);
        QCOMPARE(s.Minor.Text, minorText);
        QCOMPARE(s.EventMemberMark, eventMember);
        QCOMPARE(s.AffiliateMemberMark, eventMember);
        QCOMPARE(s.EventMemberEnabled, eventMemberEnabled);
    }

    void nothingIsMatchedWhileNobodyIsSelected()
    {
        TClientDataSet members;
        fillRegistry(members);
        QVERIFY(locateMember(members, 104));
        SignInState s = personSelected(QStringLiteral("Bob Smith"), 101);
        s.NoSelection = true;
        QVERIFY(!MatchBooking(s, members, true, testNow(), SignInSettings()).Matched);
        QCOMPARE(currentMember(members), 104);
    }
};

QTEST_GUILESS_MAIN(TestMatching)
#include "tst_matching.moc"
