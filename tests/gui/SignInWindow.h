#pragma once
// A main window on a small event over fakes: three bookings (Ann Smith, a current member; Bob
// Osmium, lapsed; Jane Roe, whose number is Di Quill's), the registry filled after start-up,
// and the ways a test works it as a user would.
#include "../SignInFixtures.h"
#include "ModulesWindow.h"
#include "platform/NullServices.h"
#include "table/DateTime.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

inline const QByteArray signInSettingsFile = "[TfmTollwardMain]\r\n"
                                             "edEventName=Midwinter\r\n"
                                             "edRawBookingsInfo=bookings.csv\r\n"
                                             "edTollward=JB\r\n"
                                             "cbAustralia=TRUE\r\n"
                                             "cbIDRequired=TRUE\r\n"
                                             "ledAdultEventMembershipFee=10.00\r\n"
                                             "ledChildEventMembershipFee=5.00\r\n"
                                             + kBookingGridFields
                                             + "[ReminderFields]\r\n"
                                               "Ticket=Ticket\r\n"
                                               "[ActionFields]\r\n"
                                               "Action1=Ticket,Day,Bring lunch (%s)\r\n";

inline const QByteArray signInBookingsFile =
    "Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail\r\n"
    "B12,Ann,Smith,Lady Ann,4123,Adult weekend,Adult,ann@example.org\r\n"
    "B1,Bob,Osmium,Bob the Bold,77,Day,Adult,bob@example.org\r\n"
    "B5,Jane,Roe,,55,Day,Adult,jane@example.org\r\n";

struct SignInWindow : ModulesWindow<NoHttp> {

    explicit SignInWindow(const QByteArray &settings = signInSettingsFile,
                          const QByteArray &bookings = signInBookingsFile)
    {
        f.write(QStringLiteral("Tollward.INI"), settings);
        f.write(QStringLiteral("bookings.csv"), bookings);
        f.clock.time = QDateTime::currentDateTime().addDays(1); // the files are not from the future
    }
    // Added after the three above.
    QList<signinfixtures::Member> extraMembers;

    bool start()
    {
        if (!startModules(true))
            return false;
        // Ann is a current member with a fresh indemnity, Bob's membership has lapsed.
        const QDate today = f.clock.time.date();
        signinfixtures::addMember(registry.cdsMembers,
                                  signinfixtures::Member{4123, QStringLiteral("Smith"), QStringLiteral("Ann"),
                                                         QString(), false, QDate(2099, 12, 1),
                                                         DateTimeFromQDate(today.addDays(-30))});
        signinfixtures::addMember(registry.cdsMembers,
                                  signinfixtures::Member{77, QStringLiteral("Osmium"), QStringLiteral("Bob"), QString(),
                                                         false, QDate(2020, 1, 1),
                                                         DateTimeFromQDate(today.addDays(-30))});
        // Quill has no booking.
        signinfixtures::addMember(registry.cdsMembers,
                                  signinfixtures::Member{55, QStringLiteral("Quill"), QStringLiteral("Di"), QString(),
                                                         false, QDate(2099, 12, 1), DateTimeFromQDate(today)});
        for (const signinfixtures::Member &member : extraMembers)
            signinfixtures::addMember(registry.cdsMembers, member);
        f.window->activateWindow();
        return QTest::qWaitForWindowActive(f.window.get());
    }
    template <typename T>
    T *find(const char *name)
    {
        return f.window->findChild<T *>(QLatin1String(name));
    }
    // Types into the filter box and clicks the booking row it shows first.
    void pick(const QString &filterText)
    {
        auto *filter = find<QLineEdit>("Filter");
        filter->setFocus();
        QTest::keyClicks(filter, filterText);
        auto *grid = find<QTableView>("grBook");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
    }
    // A radio item reacts to its circle and caption only: click on its circle.
    void click(const char *name)
    {
        QAbstractButton *button = find<QAbstractButton>(name);
        const bool radio = qobject_cast<QRadioButton *>(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          radio ? QPoint(6, button->height() / 2) : button->rect().center());
    }
    // Nothing the user must answer or read beyond the start-up's note.
    QStringList complaints()
    {
        return f.prompter.texts(FakePrompter::Warning) + f.prompter.texts(FakePrompter::Error)
               + f.prompter.texts(FakePrompter::Question);
    }
    QString bookingGateId(const QString &bookingId)
    {
        return gate.cdsBookings.Locate(QStringLiteral("Booking ID"), {bookingId})
                   ? gate.cdsBookings.FieldByName(QStringLiteral("Gate ID")).AsString()
                   : QString();
    }
    // The gate records as the file on disk holds them: the named fields of each.
    QList<QStringList> storedRecords(const QStringList &fields)
    {
        return signinfixtures::storedGateRecords(f.window->GateRecordsFileName(), fields);
    }
    QList<QStringList> storedRecords()
    {
        return storedRecords({"Gate ID", "Booking ID", "Member Number", "MemberStatus", "EventMembershipFee",
                              "PaidRefunded", "HowPaid", "HowIDed", "GatePerson"});
    }
};
