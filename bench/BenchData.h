#pragma once
// Registry-shaped test data for benchmarks: the 35 fields of the Australian member
// table with text of realistic lengths, generated from a fixed seed so every run sees
// the same table.
#include "table/TClientDataSet.h"

#include <QStringList>
#include <cstdint>

namespace benchdata {

struct RegistryField {
    const char *name;
    TFieldType type;
    int width;
};

inline const std::vector<RegistryField> &registryFields()
{
    using T = TFieldType;
    static const std::vector<RegistryField> fields = {
        {"Member Number", T::ftInteger, 0},
        {"Last Name", T::ftString, 35},
        {"First Name", T::ftString, 35},
        {"MRV Name", T::ftString, 35},
        {"Address 1", T::ftString, 35},
        {"Address 2", T::ftString, 35},
        {"Suburb", T::ftString, 35},
        {"City", T::ftString, 35},
        {"Postcode", T::ftString, 5},
        {"Occupation", T::ftString, 35},
        {"Telephone", T::ftString, 35},
        {"Mobile", T::ftString, 35},
        {"Email", T::ftString, 50},
        {"Group", T::ftString, 35},
        {"Print Vellarn", T::ftBoolean, 0},
        {"Expiry Month", T::ftDate, 0},
        {"Use Email", T::ftBoolean, 0},
        {"Under 18", T::ftBoolean, 0},
        {"Pay Via", T::ftString, 15},
        {"Transaction Date", T::ftDateTime, 0},
        {"Transaction #", T::ftString, 15},
        {"Amount Due", T::ftCurrency, 0},
        {"Date Paid", T::ftDate, 0},
        {"Last Action", T::ftString, 20},
        {"Vellarn Notice", T::ftBoolean, 0},
        {"Card Printed", T::ftBoolean, 0},
        {"Fetched", T::ftBoolean, 0},
        {"Unused", T::ftBoolean, 0},
        {"Indemnity Date", T::ftDate, 0},
        {"State", T::ftString, 3},
        {"Sub Class", T::ftString, 15},
        {"Minor DOB", T::ftString, 10},
        {"Minor Parent Number", T::ftInteger, 0},
        {"Minor Parent Name", T::ftString, 30},
        {"Comment", T::ftMemo, 0},
    };
    return fields;
}

// A small deterministic generator (xorshift), so data does not depend on the library.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed * 2654435761u + 1) {}
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int n) { return int(next() % uint64_t(n)); }
    template <size_t N>
    const char *pick(const char *const (&list)[N])
    {
        return list[below(int(N))];
    }

private:
    uint64_t m_state;
};

inline QString syllables(Random &r, int count, bool capital)
{
    static const char *const parts[] = {"an",  "bel", "cor", "da",  "el",  "fin", "gar", "ha",  "is",   "jo",  "ka",
                                        "lin", "mor", "ne",  "ol",  "pa",  "qui", "ro",  "sa",  "ten",  "ul",  "ver",
                                        "wy",  "xan", "ya",  "zel", "mac", "ton", "ley", "son", "ford", "wood"};
    QString s;
    for (int i = 0; i < count; ++i)
        s += QLatin1StringView(r.pick(parts));
    if (capital && !s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

// Declares the registry fields (all stored) and the "i" + F index pairs of the text,
// integer and date fields.
inline void declareRegistry(TClientDataSet &t)
{
    t.Name = QStringLiteral("cdsMembers");
    for (const RegistryField &f : registryFields()) {
        const QString name = QString::fromLatin1(f.name);
        t.AddField(name, f.type, f.width);
        if (f.type != TFieldType::ftBoolean && f.type != TFieldType::ftMemo) {
            t.IndexDefs().Add(QStringLiteral("i") + name, name, false);
            t.IndexDefs().Add(QStringLiteral("i") + name + QStringLiteral("Descending"), name, true);
        }
    }
}

// Appends count members with realistic values; returns the characters of text stored.
inline qint64 fillRegistry(TClientDataSet &t, int count, uint64_t seed = 42)
{
    static const char *const streets[] = {"Street", "Road", "Avenue", "Parade", "Crescent", "Lane", "Court"};
    static const char *const cities[] = {"Sydney",   "Melbourne", "Brisbane",  "Adelaide", "Perth",      "Hobart",
                                         "Canberra", "Darwin",    "Newcastle", "Geelong",  "Wollongong", "Cairns"};
    static const char *const states[] = {"NSW", "VIC", "QLD", "SA", "WA", "TAS", "ACT", "NT"};
    static const char *const jobs[] = {"Teacher",    "Engineer", "Nurse",     "Retired",     "Student",
                                       "Accountant", "Farmer",   "Librarian", "Electrician", "Software Developer"};
    static const char *const groups[] = {"Barony of Southmoor",  "Shire of Highcliff",  "Canton of Riverbend",
                                         "College of St Aldric", "Barony of Eastwatch", ""};
    static const char *const pay[] = {"PayPal", "Direct Deposit", "Cheque", "Card", ""};
    static const char *const actions[] = {"Renewed", "New member", "Card sent", "Updated address", ""};
    static const char *const subClasses[] = {"Family", "Individual", "Concession", "Life", ""};
    Random r(seed);
    const auto &fields = registryFields();
    std::vector<TField *> f;
    for (const RegistryField &def : fields)
        f.push_back(&t.FieldByName(QString::fromLatin1(def.name)));
    qint64 chars = 0;
    auto setText = [&chars](TField *field, const QString &value) {
        field->SetAsString(value);
        chars += std::min<qsizetype>(value.size(), field->Size() > 0 ? field->Size() : value.size());
    };
    ControlsDisabler quiet(t);
    for (int i = 0; i < count; ++i) {
        t.Append();
        const QString last = syllables(r, 2 + r.below(2), true);
        const QString first = syllables(r, 1 + r.below(2), true);
        f[0]->SetAsInteger(100000 + i);
        setText(f[1], last);
        setText(f[2], first);
        if (r.below(3) == 0)
            setText(f[3], syllables(r, 2, true) + QStringLiteral(" of ") + syllables(r, 2, true));
        setText(f[4], QString::number(1 + r.below(300)) + QLatin1Char(' ') + syllables(r, 2, true) + QLatin1Char(' ')
                          + QLatin1StringView(r.pick(streets)));
        if (r.below(5) == 0)
            setText(f[5], QStringLiteral("Unit ") + QString::number(1 + r.below(40)));
        setText(f[6], syllables(r, 2 + r.below(2), true));
        setText(f[7], QLatin1StringView(r.pick(cities)));
        setText(f[8], QString::number(2000 + r.below(7999)));
        setText(f[9], QLatin1StringView(r.pick(jobs)));
        setText(f[10],
                QStringLiteral("(0%1) %2 %3").arg(2 + r.below(7)).arg(1000 + r.below(8999)).arg(1000 + r.below(8999)));
        setText(f[11],
                QStringLiteral("04%1 %2 %3").arg(10 + r.below(89)).arg(100 + r.below(899)).arg(100 + r.below(899)));
        setText(f[12], first.toLower() + QLatin1Char('.') + last.toLower() + QStringLiteral("@example.com.au"));
        setText(f[13], QLatin1StringView(r.pick(groups)));
        f[14]->SetAsBoolean(r.below(2));
        f[15]->SetAsDateTime(EncodeDate(2024 + r.below(3), 1 + r.below(12), 1));
        f[16]->SetAsBoolean(r.below(2));
        f[17]->SetAsBoolean(r.below(10) == 0);
        setText(f[18], QLatin1StringView(r.pick(pay)));
        f[19]->SetAsDateTime(EncodeDate(2023 + r.below(3), 1 + r.below(12), 1 + r.below(28))
                             + r.below(86400) / 86400.0);
        setText(f[20], QString::number(r.next() % 100000000));
        f[21]->SetAsFloat(r.below(4) == 0 ? 0.0 : 25.0 + r.below(100));
        f[22]->SetAsDateTime(EncodeDate(2023 + r.below(3), 1 + r.below(12), 1 + r.below(28)));
        setText(f[23], QLatin1StringView(r.pick(actions)));
        f[24]->SetAsBoolean(r.below(2));
        f[25]->SetAsBoolean(r.below(2));
        f[26]->SetAsBoolean(true);
        f[27]->SetAsBoolean(false);
        f[28]->SetAsDateTime(r.below(20) == 0 ? -1.0 : EncodeDate(2024, 1 + r.below(12), 1 + r.below(28)));
        setText(f[29], QLatin1StringView(r.pick(states)));
        setText(f[30], QLatin1StringView(r.pick(subClasses)));
        if (r.below(10) == 0) {
            setText(f[31], QStringLiteral("%1/%2/20%3").arg(1 + r.below(28)).arg(1 + r.below(12)).arg(10 + r.below(9)));
            f[32]->SetAsInteger(100000 + r.below(count));
            setText(f[33], syllables(r, 1, true) + QLatin1Char(' ') + last);
        }
        if (r.below(8) == 0)
            setText(f[34], QStringLiteral("Prefers contact by ")
                               + (r.below(2) ? QStringLiteral("email") : QStringLiteral("phone")));
        t.Post();
    }
    return chars;
}

// The nine text fields a registry filter keystroke searches.
inline QStringList registrySearchFields()
{
    return {QStringLiteral("Last Name"), QStringLiteral("First Name"), QStringLiteral("MRV Name"),
            QStringLiteral("Email"),     QStringLiteral("Suburb"),     QStringLiteral("City"),
            QStringLiteral("Telephone"), QStringLiteral("Mobile"),     QStringLiteral("Group")};
}

} // namespace benchdata
