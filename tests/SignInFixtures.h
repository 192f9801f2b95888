#pragma once
// Small registry and booking tables for the sign-in rule tests.
#include "FakePrompter.h"
#include "FakeShell.h"
#include "gate/dmTollward.h"
#include "registry/RegistrySchema.h"
#include "signin/SignInState.h"
#include "table/TClientDataSet.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace signinfixtures {

// "Now" of every test: 14 June 2025, 09:05.
inline QDateTime testNow()
{
    return QDateTime(QDate(2025, 6, 14), QTime(9, 5));
}

struct Member {
    int number = 0;
    QString last;
    QString first;
    QString mrvName;
    bool under18 = false;
    QDate expiry;                    // empty: none
    std::optional<double> indemnity; // TDateTime; -1 marks a New Zealand member
};

// A registry table with the Australian schema and index pairs.
inline void openRegistry(TClientDataSet &members)
{
    members.Name = QStringLiteral("cdsMembers");
    DeclareRegistryFields(members, true);
    DefineRegistryIndexes(members, true);
    members.CreateDataSet();
}

inline void addMember(TClientDataSet &members, const Member &m)
{
    members.Append();
    members.FieldByName(QStringLiteral("Member Number")).SetAsInteger(m.number);
    members.FieldByName(QStringLiteral("Last Name")).SetAsString(m.last);
    members.FieldByName(QStringLiteral("First Name")).SetAsString(m.first);
    members.FieldByName(QStringLiteral("MRV Name")).SetAsString(m.mrvName);
    if (m.under18)
        members.FieldByName(QStringLiteral("Under 18")).SetAsBoolean(true);
    if (m.expiry.isValid())
        members.FieldByName(QStringLiteral("Expiry Month")).SetAsDateTime(DateTimeFromQDate(m.expiry));
    if (m.indemnity)
        members.FieldByName(QStringLiteral("Indemnity Date")).SetAsDateTime(*m.indemnity);
    members.Post();
}

inline bool locateMember(TClientDataSet &members, int number)
{
    return members.Locate(QStringLiteral("Member Number"), {number});
}

inline int currentMember(const TClientDataSet &members)
{
    return members.FieldByName(QStringLiteral("Member Number")).AsInteger();
}

// Bookings as the event's CSV gives them; the rule sections name their columns.
inline QStringList bookingCsv()
{
    return {QStringLiteral("Booking ID,First Name,Last Name,Society Name,Member No,Ticket,Age,E-mail,Owed,Notes"),
            QStringLiteral("B12,Ann,Smith,Lady Ann,101,Adult weekend,Adult,ann@example.org,$20.00,"),
            QStringLiteral("B13,Cy,Ng,,0,Child weekend,Child,cy@example.org,,Bring a hat"),
            QStringLiteral("B14,Di,Ode,,102,Adult weekend,Adult,di@example.org,\"$1,244.50\",")};
}

inline BookingRules bookingRules()
{
    BookingRules rules;
    rules.BookingGridFields = {"Mundane Name=First Name[+]Last Name",
                               "MRV Name=Society Name",
                               "Member Number=Member No",
                               "Booking Type=Ticket",
                               "Age Category=Age",
                               "Email=E-mail",
                               "Booking ID=Booking ID"};
    rules.ActionFields = {"Owed=Owed", "Minor=Age,Child,Child - with parent?", "Action2=Notes,!"};
    rules.ReminderFields = {"Ticket=Ticket", "Still owing=Owed,!"};
    return rules;
}

// A gate module with the bookings above imported and its gate records in a folder of its own.
struct Gate {
    QTemporaryDir dir;
    FakePrompter prompter;
    FakeShell shell;
    TdmGate module{prompter, shell};
    QStringList lines = bookingCsv();

    explicit Gate(bool openRecords = true, const BookingRules &rules = bookingRules())
    {
        module.ImportBookings(lines, rules, false, true);
        if (openRecords)
            module.LoadGateRecords(dir.filePath(QStringLiteral("Tollward.dat")));
    }
    bool select(const QString &bookingId)
    {
        return module.cdsBookings.Locate(QStringLiteral("Booking ID"), {bookingId});
    }
};

// A person selected, a gate person named, nothing left to do.
inline SignInState readyToSave()
{
    SignInState s;
    s.NoSelection = false;
    s.GatePerson = QStringLiteral("JB");
    return s;
}

inline SignInSettings australianRules()
{
    SignInSettings settings;
    settings.Australia = true;
    settings.IDRequired = false;
    settings.AdultFeeText = QStringLiteral("10.00");
    settings.ChildFeeText = QStringLiteral("5.00");
    return settings;
}

inline SignInSettings newZealandRules()
{
    SignInSettings settings;
    settings.Australia = false;
    settings.IDRequired = false;
    settings.AdultFeeText = QStringLiteral("2.00");
    settings.ChildFeeText = QStringLiteral("0.00");
    return settings;
}

// The gate records as a gate records file holds them: the named fields of each, in stored order.
inline QList<QStringList> storedGateRecords(const QString &fileName, const QStringList &fields)
{
    FakePrompter prompter;
    FakeShell shell;
    TdmGate reader(prompter, shell);
    reader.LoadGateRecords(fileName);
    QList<QStringList> records;
    for (reader.cdsGate.First(); !reader.cdsGate.Eof(); reader.cdsGate.Next()) {
        QStringList values;
        for (const QString &field : fields)
            values << reader.cdsGate.FieldByName(field).AsString();
        records << values;
    }
    return records;
}

} // namespace signinfixtures
