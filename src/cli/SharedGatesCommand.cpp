// gates: what a shared gates folder holds - each gate, the files not in use, and the bookings
// signed in at more than one gate.
#include "CliCommand.h"
#include "CsvOutput.h"
#include "gate/SharedGates.h"
#include "platform/Clock.h"
#include "platform/TollwardError.h"

namespace {

QString timeText(TDateTime when)
{
    return when > 0 ? FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), when) : QString();
}

// The stamp as the other commands write a date and time; as it stands when it does not read.
QString goLiveText(const QString &stamp)
{
    const QDateTime when = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return when.isValid() ? timeText(DateTimeFromQDateTime(when)) : stamp;
}

// Three blocks, each under its own header, an empty line between them (as the merge report
// gives its parts one after another): the gates, the files not read, the double sign-ins.
// There is no "this gate" on the command line, so the gates are grouped into runs of the
// event (the Go Live rule the gates themselves apply): "Run" numbers them, and only the
// gates of one run are compared for double sign-ins.
int gatesCommand(const QStringList &args)
{
    if (args.size() != 1)
        throw TollwardError(QStringLiteral("Usage: tollward-data gates FOLDER"));
    const TDateTime now = DateTimeFromQDateTime(ProgramClock().now());
    const SharedGatesView view = ReadSharedGates(args[0], GateIdentity(), now);

    std::vector<int> runOf(view.Gates.size(), 0);
    int runs = 0;
    for (size_t g = 0; g < view.Gates.size(); ++g) {
        if (runOf[g] != 0)
            continue;
        runOf[g] = ++runs;
        for (size_t h = g + 1; h < view.Gates.size(); ++h)
            if (runOf[h] == 0 && SameEvent(view.Gates[g].Identity.GoLive, view.Gates[h].Identity.GoLive))
                runOf[h] = runs;
    }

    CsvOutput out;
    out.addRecord({QStringLiteral("Prefix"), QStringLiteral("Computer"), QStringLiteral("Go Live"),
                   QStringLiteral("Run"), QStringLiteral("Records"), QStringLiteral("Last change"),
                   QStringLiteral("Last heard")});
    for (size_t g = 0; g < view.Gates.size(); ++g) {
        const SharedGate &gate = view.Gates[g];
        out.addRecord({gate.Identity.Prefix, gate.Identity.Computer, goLiveText(gate.Identity.GoLive),
                       QString::number(runOf[g]), QString::number(gate.RecordCount), timeText(gate.LastChange),
                       timeText(gate.LastHeard)});
    }
    out.addText(QStringLiteral("\r\n"));
    out.addRecord({QStringLiteral("File"), QStringLiteral("Note")});
    for (const SharedFolderNote &note : view.Notes)
        out.addRecord({note.File, note.Text});
    out.addText(QStringLiteral("\r\n"));
    out.addRecord(
        {QStringLiteral("Booking ID"), QStringLiteral("Name"), QStringLiteral("Gate IDs"), QStringLiteral("Note")});
    for (int run = 1; run <= runs; ++run) {
        SharedGatesView together;
        for (size_t g = 0; g < view.Gates.size(); ++g) {
            if (runOf[g] != run)
                continue;
            SharedGate gate = view.Gates[g];
            gate.IsThisGate = false;
            gate.SameEvent = true;
            together.Gates.push_back(std::move(gate));
        }
        for (const DoubleSignIn &twice : together.DoubleSignIns({})) {
            QStringList ids;
            for (const auto &[gate, id] : twice.GateAndId)
                ids << id;
            out.addRecord({twice.BookingId, twice.Name, ids.join(QStringLiteral(", ")), DoubleSignInText(twice)});
        }
    }
    out.writeToStdout();
    return 0;
}

const CliRegistrar gates({QStringLiteral("gates"), QStringLiteral("FOLDER"), gatesCommand});

} // namespace
