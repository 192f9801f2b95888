#include "RegistrySchema.h"

namespace {

struct FieldLayout {
    const char *name;
    TFieldType type;
    int size;
    bool australian; // present in the Australian table
    bool newZealand; // present in the New Zealand buffer
};

using T = TFieldType;
// One list for both schemas keeps their shared order visibly the same.
const FieldLayout kFields[] = {
    {"Member Number", T::ftInteger, 0, true, true},
    {"Last Name", T::ftString, 35, true, true},
    {"First Name", T::ftString, 35, true, true},
    {"MRV Name", T::ftString, 35, true, true},
    {"Address 1", T::ftString, 35, true, true},
    {"Address 2", T::ftString, 35, true, true},
    {"Suburb", T::ftString, 35, true, true},
    {"City", T::ftString, 35, true, true},
    {"Postcode", T::ftString, 5, true, true},
    {"Occupation", T::ftString, 35, true, true},
    {"Telephone", T::ftString, 35, true, true},
    {"Mobile", T::ftString, 35, true, true},
    {"Email", T::ftString, 50, true, true},
    {"Group", T::ftString, 35, true, true},
    {"Print Vellarn", T::ftBoolean, 0, true, true},
    {"Expiry Month", T::ftDate, 0, true, true},
    {"Use Email", T::ftBoolean, 0, true, true},
    {"Under 18", T::ftBoolean, 0, true, true},
    {"Pay Via", T::ftString, 15, true, true},
    {"Transaction Date", T::ftDateTime, 0, true, true},
    {"Transaction #", T::ftString, 15, true, true},
    {"Amount Due", T::ftCurrency, 0, true, true},
    {"Date Paid", T::ftDate, 0, true, true},
    {"Last Action", T::ftString, 20, true, true},
    {"Vellarn Notice", T::ftBoolean, 0, true, false},
    {"Card Printed", T::ftBoolean, 0, true, true},
    {"Fetched", T::ftBoolean, 0, true, true},
    {"Unused", T::ftBoolean, 0, true, false},
    {"Indemnity Date", T::ftDate, 0, true, false},
    {"State", T::ftString, 3, true, false},
    {"Sub Class", T::ftString, 15, true, false},
    {"Minor DOB", T::ftString, 10, true, false},
    {"Minor Parent Number", T::ftInteger, 0, true, false},
    {"Minor Parent Name", T::ftString, 30, true, false},
    {"Seneschal", T::ftBoolean, 0, false, true},
    {"Comment", T::ftMemo, 0, true, true},
};

const char *const kIndexFields[] = {"Member Number",    "Group",     "Last Name",     "First Name",
                                    "MRV Name",         "Email",     "Print Vellarn", "Expiry Month",
                                    "Use Email",        "Under 18",  "Card Printed",  "Last Action",
                                    "Transaction Date", "Sub Class", "Date Paid",     "Postcode"};

} // namespace

void DeclareRegistryFields(TClientDataSet &table, bool australian)
{
    table.FieldDefs().Clear();
    for (const FieldLayout &f : kFields) {
        if (australian ? f.australian : f.newZealand) {
            table.FieldDefs().Add(QString::fromLatin1(f.name), f.type, f.size);
            table.AddField(QString::fromLatin1(f.name), f.type, f.size);
        }
    }
}

QStringList RegistryFieldNames(bool australian)
{
    QStringList names;
    for (const FieldLayout &f : kFields)
        if (australian ? f.australian : f.newZealand)
            names << QString::fromLatin1(f.name);
    return names;
}

void DefineRegistryIndexes(TClientDataSet &table, bool australian)
{
    TIndexDefs &defs = table.IndexDefs();
    defs.Clear();
    for (const char *name : kIndexFields) {
        const QString field = QString::fromLatin1(name);
        if (!australian && (field == QLatin1String("Sub Class") || field == QLatin1String("Postcode")))
            continue;
        defs.Add(QStringLiteral("i") + field, field, false);
        defs.Add(QStringLiteral("i") + field + QStringLiteral("Descending"), field, true);
    }
}

QString ComposeFetchAddress(const QString &host, const QString &user, const QString &password)
{
    QString address = QStringLiteral("https://");
    if (!user.isEmpty() || !password.isEmpty())
        address += user + QLatin1Char(':') + password + QLatin1Char('@');
    return address + host + QStringLiteral("/export/LastRegistrations.php?nTrans=");
}

QString FetchAddressWithoutCredentials(const QString &host)
{
    return ComposeFetchAddress(host, QString(), QString());
}

QString RegistryDataSetName(bool test)
{
    return test ? QStringLiteral("masterTEST") : QStringLiteral("master");
}
