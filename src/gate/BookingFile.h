#pragma once
// Loading the booking records CSV (or its scrambled ".DAT" copy) and importing it.
// Shared by the main window and tollward-data.
#include <QString>
#include <QStringList>
#include <functional>

class IniFile;
class TdmGate;
struct BookingRules;
class Prompter;
class Clock;

// Reads the file and runs the import; on success bookingLines holds the processed lines
// and the result is true. False when neither the file nor its copy exists (after the
// "not found" warning) or when the file holds no line; the lines are then unchanged.
// An import error propagates with bookingLines unchanged. beforeImport runs once, after
// every warning and right before the import (the window puts up its busy pointer there).
bool LoadBookingFile(TdmGate &gate, const QString &fileName, const BookingRules &rules, bool saveCopies,
                     QStringList &bookingLines, Prompter &prompter, const Clock &clock,
                     const std::function<void()> &beforeImport = {});
// Whether the file or its scrambled ".DAT" copy is there for LoadBookingFile to read; a
// folder (what an empty booking file name resolves to) is neither.
bool BookingFileFound(const QString &fileName);
// The six rule sections of a settings file, as the import reads them.
BookingRules ReadBookingRules(const IniFile &ini);
