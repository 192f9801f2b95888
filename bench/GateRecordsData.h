#pragma once
// Gate records at the size of a large event for the records editor's benchmarks: 9,999
// sign-ins with names of realistic spread, stored in a gate records file.
#include "gate/dmTollward.h"
#include "util/mrvaUtils.h"

#include <QString>

namespace benchdata {

constexpr int gateRecordCount = 9999;

inline QString editorGateLine(int i)
{
    static const char *const first[] = {"Ann", "Bob", "Cy", "Di", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo"};
    static const char *const last[] = {"Smith", "Osmium", "Ng", "Ames", "Brown", "Li", "Khan", "Roe", "Tan", "Wu"};
    return QStringLiteral("\"%1/03/2025 %2:%3\",\"B%4\",\"%5 %6%7\",\"Lord %4\",\"p%4@example.org\",\"%8\","
                          "\"Current\",\"\",\"Adult weekend\",\"Adult\",\"25.00\",\"%9\",\"Card\",\"ABC%10\",\"JB\","
                          "\"Camp 4, north\"")
        .arg(5 + i % 3, 2, 10, QLatin1Char('0'))
        .arg(8 + i % 10, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'))
        .arg(i)
        .arg(QLatin1String(first[(i * 7) % 10]))
        .arg(QLatin1String(last[(i * 3) % 10]))
        .arg((i * 7919) % 10007)
        .arg(10000 + i)
        .arg(i % 2 ? QStringLiteral("Cash") : QStringLiteral("EFTPOS"))
        .arg(i % 1000);
}

// Fills the gate records (without a save per record) from the gate record lines lineOf
// gives, and writes their file once.
inline void fillGateRecords(TdmGate &gate, const QString &fileName, int count = gateRecordCount,
                            QString (*lineOf)(int) = editorGateLine)
{
    gate.LoadGateRecords(fileName);
    ControlsDisabler still(gate.cdsGate);
    for (int i = 0; i < count; ++i) {
        gate.cdsGate.Append();
        gate.cdsGate.Fields()[0]->SetAsString(QStringLiteral("A%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        QString line = lineOf(i);
        bool quote = false;
        for (int k = 1; k <= 16 && !line.isEmpty(); ++k)
            gate.cdsGate.Fields()[size_t(k)]->SetAsString(ReadCsvField(line, quote));
        gate.cdsGate.Post();
    }
    gate.SaveGateRecords(fileName);
}

} // namespace benchdata
