// A walk-up confirmed at the sizes of a large event: its booking ID drawn against 20,000
// bookings and 9,998 gate records, and its line appended to the booking lines, filled and
// summarised.
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"
#include "signin/WalkUp.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int bookingCount = 20000;
constexpr int gateCount = 9998;
constexpr int columnCount = 40;

QStringList walkUpBookingCsv()
{
    QStringList header = {"Booking ID", "First Name", "Last Name", "Member No", "Ticket", "Age", "E-mail", "Owed"};
    for (int c = int(header.size()); c < columnCount; ++c)
        header << QStringLiteral("Extra %1").arg(c);
    QStringList lines{header.join(u',')};
    for (int i = 0; i < bookingCount; ++i) {
        QStringList row = {QStringLiteral("B%1").arg(i),
                           QStringLiteral("First%1").arg(i),
                           QStringLiteral("Last%1").arg(i),
                           QString::number(10000 + i),
                           QStringLiteral("Adult weekend"),
                           QStringLiteral("Adult"),
                           QStringLiteral("p%1@example.org").arg(i),
                           QStringLiteral("$0.00")};
        for (int c = int(row.size()); c < columnCount; ++c)
            row << QStringLiteral("value %1").arg(c);
        lines << row.join(u',');
    }
    return lines;
}

BookingRules walkUpRules()
{
    BookingRules rules;
    rules.Transforms = {"CombineColumns1=Full Name,First Name,Last Name"};
    rules.BookingGridFields = {"Mundane Name=Full Name", "MRV Name=Ticket",  "Member Number=Member No",
                               "Booking Type=Ticket",    "Age Category=Age", "Email=E-mail",
                               "Booking ID=Booking ID"};
    rules.CasualFieldNames = {"Mundane Name=Full Name", "Age Category=Age",      "Email=E-mail",
                              "Booking Type=Ticket",    "Booking ID=Booking ID", "Owed=Owed"};
    rules.ActionFields = {"Owed=Owed", "Minor=Age,!$Adult,Minor"};
    rules.ReminderFields = {"Ticket=Ticket", "Paid=Owed,!$$0.00"};
    return rules;
}

void BM_WalkUpConfirmed(benchmark::State &state)
{
    QuietPrompter prompter;
    NoShell shell;
    QTemporaryDir dir;
    TdmGate gate(prompter, shell);
    gate.LoadGateRecords(QDir(dir.path()).filePath(QStringLiteral("Tollward.dat")));
    for (int i = 0; i < gateCount; ++i) {
        gate.cdsGate.Append();
        gate.cdsGate.FieldByName(QStringLiteral("Gate ID")).SetAsString(QStringLiteral("A%1").arg(i + 1));
        gate.cdsGate.FieldByName(QStringLiteral("Booking ID"))
            .SetAsString(i % 10 ? QStringLiteral("B%1").arg(i) : QStringLiteral("Casual%1").arg(i));
        gate.cdsGate.Post();
    }
    QStringList lines = walkUpBookingCsv();
    gate.ImportBookings(lines, walkUpRules(), false, true);
    WalkUpResults results;
    results.Name = QStringLiteral("Wal Kup");
    results.TypeLabel = QStringLiteral("Adult (18+)");
    results.TypeText = QStringLiteral("A Day");
    results.DayInfo = QStringLiteral("F,Sa");
    results.Fee = QStringLiteral("40");
    results.Email = QStringLiteral("wal@example.org");
    SignInSettings settings;
    QRandomGenerator random(42);
    for (auto _ : state) {
        SignInState s;
        const QString id = NewWalkUpBookingID(TakenBookingIDs(gate.cdsBookings, gate.cdsGate), random);
        const SummaryResult summary = WalkUpConfirmed(s, gate, lines, results, id, settings);
        benchmark::DoNotOptimize(summary.Shown);
        state.PauseTiming();
        lines.removeLast(); // as ChangeFilters does
        state.ResumeTiming();
    }
    state.counters["items"] = 1;
}
BENCHMARK(BM_WalkUpConfirmed)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
