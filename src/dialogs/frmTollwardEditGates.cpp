// The records editor's view of the other gates of the event (a shared gates folder): the
// bookings signed in at more than one gate, Day totals per gate and for all gates together,
// and the arrivals per hour.
#include "dialogs/frmTollwardEdit.h"

#include "dialogs/frmGateArrivals.h"
#include "gate/GateEditor.h"
#include "gate/GateMerge.h"
#include "gate/dmTollward.h"
#include "platform/Clock.h"
#include "platform/TollwardError.h"
#include "table/DateTime.h"
#include "widgets/BusyCursor.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString totalsLine(const QString &who, double cash, double eftpos)
{
    return who + QStringLiteral(": Cash: $") + GateEditor::TotalText(cash) + QStringLiteral(", EFTPOS: $")
           + GateEditor::TotalText(eftpos);
}

} // namespace

void TfmTollwardEdit::buildGatesPanel()
{
    lblDoubleSignIns = new QLabel(this);
    lblDoubleSignIns->setObjectName(QStringLiteral("lblDoubleSignIns"));
    lblDoubleSignIns->setTextFormat(Qt::PlainText); // names come from other computers
    lblDoubleSignIns->setWordWrap(true);
    lblDoubleSignIns->setStyleSheet(QStringLiteral("QLabel { color: maroon; font-weight: bold; }"));
    lblDoubleSignIns->setAccessibleName(QStringLiteral("Bookings signed in at more than one gate"));
    lblDoubleSignIns->setText(m_services.DoubleSignIns.join(u'\n'));
    lblDoubleSignIns->setAccessibleDescription(lblDoubleSignIns->text());
    lblDoubleSignIns->setVisible(!m_services.DoubleSignIns.isEmpty());
    static_cast<QVBoxLayout *>(layout())->addWidget(lblDoubleSignIns);
}

QString TfmTollwardEdit::OtherGatesDayTotals(double day)
{
    if (m_services.OtherGates.empty())
        return QString();
    QStringList lines;
    double cash = 0;
    double eftpos = 0;
    m_gate.DayTotals(day, cash, eftpos);
    lines << totalsLine(QStringLiteral("Gate ") + m_services.ThisGate + QStringLiteral(" (this gate)"), cash, eftpos);
    // Each gate from its published copy; all gates together by the merge rule, which counts
    // a record that two files hold once and refuses two records under one Gate ID.
    QStringList files;
    if (!m_gate.GateFileName().isEmpty())
        files << m_gate.GateFileName();
    for (const TEditorGate &gate : m_services.OtherGates) {
        try {
            TdmGate one(*m_services.prompter, *m_services.shell);
            MergeGateRecordFiles({gate.RecordsFile}, one);
            double c = 0;
            double e = 0;
            one.DayTotals(day, c, e);
            lines << totalsLine(QStringLiteral("Gate ") + gate.Name, c, e);
            files << gate.RecordsFile;
        } catch (const TollwardError &error) {
            lines << QStringLiteral("Gate ") + gate.Name + QStringLiteral(": not counted - ") + error.message();
        }
    }
    try {
        TdmGate all(*m_services.prompter, *m_services.shell);
        const GateMergeReport report = MergeGateRecordFiles(files, all);
        if (!report.CanBeWritten()) {
            lines << QStringLiteral("All gates: not counted - ") + report.ClashLines().join(QStringLiteral("; "));
        } else {
            double c = 0;
            double e = 0;
            all.DayTotals(day, c, e);
            lines << totalsLine(QStringLiteral("All gates"), c, e);
            if (m_modified)
                lines << QStringLiteral("(All gates counts this gate's records as last saved.)");
        }
    } catch (const TollwardError &error) {
        lines << QStringLiteral("All gates: not counted - ") + error.message();
    }
    return QStringLiteral("\r\n\r\n") + lines.join(QStringLiteral("\r\n"));
}

void TfmTollwardEdit::btnArrivalsClick()
{
    QList<GateArrivals> gates;
    GateArrivals own;
    own.Gate = m_services.ThisGate.isEmpty() ? QStringLiteral("(this gate)") : m_services.ThisGate;
    TClientDataSet &table = m_gate.cdsGate;
    if (table.Active()) {
        const TField &date = table.FieldByName(QStringLiteral("Date"));
        table.ForEachRecord([&] { own.Dates << date.AsString(); });
    }
    gates << own;
    for (const TEditorGate &gate : m_services.OtherGates)
        gates << GateArrivals{gate.Name, gate.Dates};
    const TDateTime now = DateTimeFromQDateTime(m_services.clock->now());
    const QString current = table.Active() && table.RecNo() > 0 ? table.FieldByName(QStringLiteral("Date")).AsString()
                                                                : QString();
    TfmGateArrivals chart(gates, QDateFromDateTime(GateEditor::DayOfRecord(current, now)), this);
    chart.exec();
}
