#pragma once
// The expired-membership report: the booked attendees whose member number the registry
// knows but whose membership has run out, with the e-mail text the steward sends them.
// The window and tollward-data both build it from the tables as they stand.
#include "table/DateTime.h"

#include <QString>
#include <QStringList>

class TClientDataSet;

inline constexpr char ExpiredReportFileName[] = "ExpiredMembers.txt";

// The lines e-mail + "," + member number, for the bookings the bookings table shows with a
// member number above 0 whose first visible registry record (in the registry's order) has
// an Expiry Month before now; an empty expiry counts as long past. A booking without an
// e-mail of its own takes the member's. Sorted, and without duplicates, ignoring the case
// of ASCII letters; of two lines that differ only in case the first found stays.
//
// The bookings table is walked under suspended grid updates and left on its first record,
// also when the walk fails; the registry is left on the last member found.
QStringList ExpiredMemberLines(TClientDataSet &bookings, TClientDataSet &members, TDateTime now);

// The report's header text, ending in an empty line.
QString ExpiredReportHeader();
// The suggested e-mail text, naming the two registries' public sites. "<eventName>" in it
// becomes the event's name; only an empty name leaves the placeholder for the steward.
QString ExpiredReportEmailText(const QString &eventName, const QString &siteAU, const QString &siteNZ);
// The report file's lines: the header, the result lines, the suggested text.
QStringList ExpiredReportLines(const QStringList &resultLines, const QString &eventName, const QString &siteAU,
                               const QString &siteNZ);
