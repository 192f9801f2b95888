// The gate module at the sizes of a large event: 20,000 bookings of 40 columns,
// 9,999 gate records.
#include "GateRecordsData.h"
#include "gate/dmTollward.h"
#include "platform/NullServices.h"
#include "platform/Prompter.h"
#include "platform/Shell.h"
#include "registry/RegistrySchema.h"
#include "signin/GateRecordLine.h"
#include "util/mrvaUtils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int bookingCount = 20000;
constexpr int gateCount = 9999;
constexpr int columnCount = 40;

QString gateLine(int i)
{
    return QStringLiteral("\"05/03/2025 09:15\",\"B%1\",\"First%1 Last%1\",\"Lord %1\",\"p%1@example.org\",\"%2\","
                          "\"Current\",\"\",\"Adult weekend\",\"Adult\",\"25.00\",\"Cash\",\"Card\",\"ABC%3\",\"JB\","
                          "\"Camp 4, north\"")
        .arg(i * 2)
        .arg(10000 + i)
        .arg(i % 1000);
}

// Raw CSV lines: a header and bookings; booking i is signed in when i is even and below 2 * gateCount.
QStringList bookingCsv()
{
    QStringList lines;
    QStringList header = {"Booking ID", "First Name", "Last Name", "Society Name", "Member No",
                          "Ticket",     "Age",        "E-mail",    "Status",       "Notes"};
    for (int c = int(header.size()); c < columnCount; ++c)
        header << QStringLiteral("Extra %1").arg(c);
    lines << header.join(u',');
    for (int i = 0; i < bookingCount; ++i) {
        QStringList row = {QStringLiteral("B%1").arg(i),
                           QStringLiteral("First%1").arg(i),
                           QStringLiteral("Last%1").arg(i),
                           QStringLiteral("Lord %1").arg(i),
                           QString::number(10000 + i / 2),
                           i % 3 ? QStringLiteral("Adult weekend (REQUIRED)") : QStringLiteral("\"Child, weekend\""),
                           i % 5 ? QStringLiteral("Adult") : QString(),
                           QStringLiteral("p%1@example.org").arg(i),
                           i % 50 ? QStringLiteral("Confirmed") : QStringLiteral("Cancelled"),
                           QStringLiteral("n/a")};
        for (int c = int(row.size()); c < columnCount; ++c)
            row << QStringLiteral("value %1").arg(c);
        lines << row.join(u',');
    }
    return lines;
}

BookingRules benchRules()
{
    BookingRules rules;
    rules.Transforms = {"CombineColumns1=Full Name,First Name,Last Name", "MatchReplace1=$ (REQUIRED),,Ticket",
                        "MatchReplace2=,Unknown,Age"};
    rules.RowSelections = {"Keep=Status,Confirmed", "Keep2=Status,$paid"};
    rules.BookingGridFields = {"Mundane Name=Full Name", "MRV Name=Society Name", "Member Number=Member No",
                               "Booking Type=Ticket",    "Age Category=Age",      "Email=E-mail",
                               "Booking ID=Booking ID"};
    rules.ReminderFields = {"Notes=Notes,!$n/a"};
    return rules;
}

struct GateFixture {
    QuietPrompter prompter;
    NoShell shell;
    QTemporaryDir dir;
    TdmGate gate{prompter, shell};

    explicit GateFixture(int records) { benchdata::fillGateRecords(gate, file(), records, gateLine); }
    QString file() const { return QDir(dir.path()).filePath(QStringLiteral("Tollward.dat")); }

    // Outside the timing: the last sign-in taken back and the Gate ID mark with it, so the
    // next one is again the 9,999th with the same identifier (a Gate ID is never given twice).
    void takeBackLastSignIn()
    {
        gate.cdsGate.Last();
        gate.cdsGate.Delete();
        gate.SaveGateRecords(file());
        QFile::remove(TdmGate::GateIDMarkFileName(file()));
        gate.LoadGateRecords(file());
    }
};

void BM_ImportBookings(benchmark::State &state)
{
    GateFixture fixture(gateCount);
    const QStringList csv = bookingCsv();
    const BookingRules rules = benchRules();
    for (auto _ : state) {
        QStringList lines = csv;
        fixture.gate.ImportBookings(lines, rules, false, true);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["items"] = bookingCount;
}
BENCHMARK(BM_ImportBookings)->Unit(benchmark::kMillisecond)->Iterations(1);

void writeFile(const QString &name, const QString &text)
{
    QFile file(name);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
}

// The same import by a short Python script with the csv module (peer/import_peer.py), on
// the same bookings, rules and gate records; the script times one import itself, after one
// to warm up, so starting Python is not counted. main() prints how the two compare.
void BM_ImportBookingsPythonPeer(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString bookings = dir.filePath(QStringLiteral("bookings.csv"));
    const QString rulesFile = dir.filePath(QStringLiteral("rules.ini"));
    const QString gate = dir.filePath(QStringLiteral("gate.csv"));
    writeFile(bookings, bookingCsv().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    const BookingRules rules = benchRules();
    QString ini;
    const std::pair<const char *, const QStringList *> sections[] = {{"Transforms", &rules.Transforms},
                                                                     {"RowSelections", &rules.RowSelections},
                                                                     {"BookingGridFields", &rules.BookingGridFields},
                                                                     {"ReminderFields", &rules.ReminderFields},
                                                                     {"ActionFields", &rules.ActionFields},
                                                                     {"CasualFieldNames", &rules.CasualFieldNames}};
    for (const auto &[name, entries] : sections)
        ini += u'[' + QString::fromLatin1(name) + QStringLiteral("]\n") + entries->join(u'\n') + u'\n';
    writeFile(rulesFile, ini);
    QString records;
    for (int i = 0; i < gateCount; ++i)
        records += QStringLiteral("\"A%1\",").arg(i + 1, 3, 10, QLatin1Char('0')) + gateLine(i) + u'\n';
    writeFile(gate, records);

    const QRegularExpression milliseconds(QStringLiteral("ms=([0-9.]+)"));
    for (auto _ : state) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral(TOLLWARD_IMPORT_PEER), bookings, rulesFile, gate});
        const bool finished = python.waitForFinished(-1);
        const QString output = QString::fromUtf8(python.readAllStandardOutput());
        const QRegularExpressionMatch match = milliseconds.match(output);
        if (!finished || python.exitCode() != 0 || !match.hasMatch()) {
            state.SkipWithError(qPrintable(QStringLiteral("the Python peer failed: ")
                                           + QString::fromUtf8(python.readAllStandardError()) + output));
            break;
        }
        state.SetIterationTime(match.captured(1).toDouble() / 1000);
    }
    state.counters["items"] = bookingCount;
}
BENCHMARK(BM_ImportBookingsPythonPeer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BM_AppendGateRecord(benchmark::State &state)
{
    // The append makes the 9,999th record, the most the five-character identifier allows.
    GateFixture fixture(gateCount - 1);
    int i = gateCount;
    for (auto _ : state) {
        // Each append checks the file is still its own, raises the Gate ID mark, writes the
        // whole file and flushes it to disk.
        if (fixture.gate.AppendGateRecord(gateLine(i++)) != QLatin1String("A9999"))
            state.SkipWithError("not the 9,999th Gate ID");
        state.PauseTiming();
        fixture.takeBackLastSignIn();
        state.ResumeTiming();
    }
    state.counters["items"] = 1;
}
BENCHMARK(BM_AppendGateRecord)->Unit(benchmark::kMillisecond)->Iterations(10);

// Save of a booked person at the 9,999th gate record: the booking row read, the line
// composed, stored (the whole file written and flushed) and the Gate ID given to the booking.
void BM_SaveSignIn(benchmark::State &state)
{
    GateFixture fixture(gateCount - 1);
    QStringList lines = bookingCsv();
    fixture.gate.ImportBookings(lines, benchRules(), false, true);
    SignInSettings settings;
    settings.AdultFeeText = QStringLiteral("10.00");
    settings.ChildFeeText = QStringLiteral("5.00");
    TClientDataSet &bookings = fixture.gate.cdsBookings;
    const TField &gateId = bookings.FieldByName(QStringLiteral("Gate ID"));
    // A booking not signed in yet.
    bookings.Last();
    while (!bookings.Bof() && !gateId.AsString().isEmpty())
        bookings.Prior();
    const int row = bookings.RecNo();
    for (auto _ : state) {
        state.PauseTiming();
        SignInState s;
        s.NoSelection = false;
        s.HowPaid = QStringLiteral("Cash");
        s.IDMethod = QStringLiteral("Card or other ID");
        s.GatePerson = QStringLiteral("JB");
        s.GateNotes = QStringLiteral("Camp 4, north");
        state.ResumeTiming();
        const SignInSaveResult result = SaveSignIn(s, fixture.gate, lines, settings, QDateTime::currentDateTime());
        state.PauseTiming();
        if (!result.Stored)
            state.SkipWithError("the record was not stored");
        fixture.takeBackLastSignIn();
        bookings.SetRecNo(row);
        bookings.Edit();
        bookings.FieldByName(QStringLiteral("Gate ID")).Clear();
        bookings.Post();
        bookings.SetRecNo(row);
        state.ResumeTiming();
    }
    state.counters["items"] = 1;
}
BENCHMARK(BM_SaveSignIn)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FilterBookings(benchmark::State &state)
{
    GateFixture fixture(0);
    QStringList lines = bookingCsv();
    fixture.gate.ImportBookings(lines, benchRules(), false, true);
    const QString texts[] = {QStringLiteral("st9"), QStringLiteral("abc")};
    int n = 0;
    for (auto _ : state) {
        fixture.gate.SetTableFilter(texts[n++ % 2], false, fixture.gate.cdsBookings);
        benchmark::DoNotOptimize(fixture.gate.cdsBookings.RecordCount());
    }
    state.counters["items"] = bookingCount;
}
BENCHMARK(BM_FilterBookings)->Unit(benchmark::kMillisecond);

} // namespace
