#pragma once
// Walk-up (casual) registration without widgets: the price list of [CasualPrices], the
// walk-up dialog's state and its rules (attendance, type, days, fee, OK), the e-mail
// rule, the walk-up's booking ID, and the walk-up line the main window appends so that
// the rest of the sign-in treats the walk-up as a booking.
//
// The dialog copies its edit boxes into the state before each rule and shows the state
// after it. A rule that returns a text has failed on the price list: the dialog shows
// the text, and the fee keeps what it had.
#include "SignInMoney.h"
#include "SignInScreen.h"
#include "SignInState.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class QRandomGenerator;
class TClientDataSet;
class TdmGate;

// ---- the price list ----

struct CasualPriceList {
    QStringList Entries;    // name=value, in the settings file's order
    QString DayText;        // the value of the entry named "Days" (ignoring case); empty without one
    QStringList TypeLabels; // the names of the other entries, in order: the booking types
};

CasualPriceList ReadCasualPrices(const QStringList &entries);
// The value of the first entry of that name (ignoring case); empty when there is none.
QString CasualTypeValue(const CasualPriceList &prices, const QString &label);
// The day labels of a "Days" value, as comma text gives them: «F,"Sa, Su",M» gives F, «Sa, Su»
// and M, and a double quote inside an item stays part of it.
QStringList CasualDayLabels(const QString &dayText);
// The positions of the labels that are today's: a label equals, ignoring case, as many
// leading characters of today's abbreviated day name ("Fri") as it has.
QList<int> TodaysDays(const QStringList &labels, const QString &abbreviatedDayName);

// ---- fee and e-mail ----

// The fee of a type. Full event: the price rest up to its first comma, as written. Day trip:
// the sum of the day fees at the chosen positions (a missing or unreadable fee counts 0),
// written as the shortest decimal number. A day trip of a type without fees fails: Error
// is the message, Text is empty.
struct CasualFee {
    QString Text;
    QString Error;
};
CasualFee CasualFeeFor(const QString &label, const QString &typeValue, const QString &priceRest, bool fullEvent,
                       const QList<int> &chosenDays);
// "35", "22.5", "0", "-3.25".
QString ShortestAmountText(Cents amount);

// Holds the at sign and a full stop, and is longer than 4 characters.
bool IsValidEmail(const QString &text);

// ---- the walk-up dialog ----

inline const QString CasualDayWord = QStringLiteral("Day");
inline const QString CasualFullWord = QStringLiteral("Full");

struct CasualDialogState {
    CasualPriceList Prices; // the dialog's own copy
    QString PriceRest;      // the chosen type's value behind its first comma

    QString Name;                           // ledName
    QString Email;                          // ledEmail
    int Type = -1;                          // chosen item of lbBookingType (Prices.TypeLabels), -1: none
    QStringList Days;                       // items of lbDays
    QList<int> ChosenDays;                  // chosen items of lbDays, in list order
    bool DayTripOffered = true;             // rgAttendance still has its "Day trip" item
    bool FullEvent = false;                 // rgAttendance: "Full event", else "Day trip"
    QString AgeCode;                        // edAge
    QString AttendanceWord = CasualDayWord; // edType
    QString DayInfo;                        // edInfo
    QString Fee;                            // edOwed
};

// The dialog's set-up; today is the user's locale's abbreviated name of today ("Fri").
QString SetUpCasual(CasualDialogState &state, const QStringList &priceList, const QString &name, const QString &email,
                    bool adult, const QString &today);
// rgAttendance clicked: the days are offered on a day trip only.
QString ChooseCasualAttendance(CasualDialogState &state, bool fullEvent);
// lbBookingType clicked (-1: nothing chosen).
QString ChooseCasualType(CasualDialogState &state, int type);
// lbDays clicked: the chosen positions, in list order.
QString ChooseCasualDays(CasualDialogState &state, const QList<int> &days);

// btnOK: a type, a name, a valid e-mail, a day or the full event, and a fee that is an amount.
bool CasualOkEnabled(const CasualDialogState &state);
// lblEmailError: an e-mail typed that is not valid.
bool CasualEmailErrorShown(const CasualDialogState &state);

// What a confirmed dialog hands back to the main window.
struct WalkUpResults {
    QString Name;
    QString TypeLabel;
    QString TypeText; // age code + " " + attendance word
    QString Fee;
    QString DayInfo;
    QString Email;
};
WalkUpResults CasualResults(const CasualDialogState &state);

// ---- the walk-up line ----

// The booking IDs the bookings and the gate records carry, the records filters hide too.
QSet<QString> TakenBookingIDs(TClientDataSet &bookings, TClientDataSet &gateRecords);
// "Casual" and a whole number from 0 to 99999, drawn again while one of taken has it, so
// two walk-ups of an event never share a booking ID. Fails when every number is taken.
QString NewWalkUpBookingID(const QSet<QString> &taken, QRandomGenerator &random);

// The six fields SetCasualField fills, in the order it fills them.
QStringList WalkUpFieldNames();

// The dialog was confirmed: appends the walk-up line of 91 empty items to the booking
// lines, presets it and fills its fields, marks the walk-up done, resets the membership
// unless a registry record is the person's, and builds the summary of the walk-up line.
// A walk-up entered again replaces the line of the one before. When a field cannot be
// set the error propagates and nothing has changed: no line stays behind for Save.
SummaryResult WalkUpConfirmed(SignInState &state, const TdmGate &gate, QStringList &bookingLines,
                              const WalkUpResults &results, const QString &bookingId, const SignInSettings &settings);
