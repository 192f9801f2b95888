// TdmGate: construction, the two tables' structure, the search filter.
#include "dmTollward.h"

#include "GateMessages.h"
#include "platform/TollwardError.h"
#include "util/FilterWords.h"
#include "util/mrvaUtils.h"

#include <QScopeGuard>
#include <utility>

namespace {

struct GateFieldLayout {
    const char *name;
    int stored;
    int kept;
    const char *label;
};

const GateFieldLayout gateFields[] = {
    {"Gate ID", 5, 5, "Gate ID"},
    {"Date", 25, 20, "Date"},
    {"Booking ID", 35, 35, "Booking#"},
    {"Mundane Name", 80, 80, "Legal Name"},
    {"MRV Name", 35, 35, "MRV Name"},
    {"Email", 50, 50, "Email"},
    {"Member Number", 7, 7, "Member #"},
    {"MemberStatus", 40, 20, "Member Status"},
    {"EventMembershipFee", 5, 5, "EVM Fee"},
    {"Booking Type", 35, 35, "Booking Type"},
    {"Age Category", 35, 35, "Age Category"},
    {"PaidRefunded", 20, 20, "Paid/Refunded"},
    {"HowPaid", 20, 20, "How Paid"},
    {"HowIDed", 20, 20, "How IDed"},
    {"Numberplate", 20, 8, "Car Reg"},
    {"GatePerson", 30, 20, "Gate Person"},
    {"GateNotes", 150, 150, "Gate Notes"},
};

const char *const gateIndexFields[] = {"Gate ID",    "Mundane Name", "MRV Name",     "Member Number", "Email",
                                       "Booking ID", "Age Category", "Booking Type", "Date"};

struct BookingFieldLayout {
    const char *name;
    TFieldType type;
    int width;
    const char *label;
};

const BookingFieldLayout bookingFields[] = {
    {"Mundane Name", TFieldType::ftString, 80, "Name"},
    {"MRV Name", TFieldType::ftString, 35, "MRV Name"},
    {"Member Number", TFieldType::ftInteger, 0, "Mem#"},
    {"Booking Type", TFieldType::ftString, 90, "Booking Type"},
    {"Age Category", TFieldType::ftString, 35, "Age Category"},
    {"Email", TFieldType::ftString, 50, "Email"},
    {"Booking ID", TFieldType::ftString, 35, "Booking#"},
    {"RecordCounter", TFieldType::ftInteger, 0, "RecordCounter"},
    {"Gate ID", TFieldType::ftString, 5, "Gate ID"},
};

const char *const bookingIndexFields[] = {"Mundane Name", "MRV Name",     "Member Number", "Email",
                                          "Booking ID",   "Age Category", "Booking Type"};

// The fields the search text is looked for in, in both tables.
const char *const searchedFields[] = {"Mundane Name", "MRV Name", "Member Number", "Email", "Booking ID"};

void addIndexPairs(TClientDataSet &table, const char *const *fields, int count)
{
    table.IndexDefs().Clear();
    for (int i = 0; i < count; ++i) {
        const QString field = QString::fromLatin1(fields[i]);
        table.IndexDefs().Add(QStringLiteral("i") + field, field, false);
        table.IndexDefs().Add(QStringLiteral("i") + field + QStringLiteral("Descending"), field, true);
    }
}

} // namespace

TdmGate::TdmGate(Prompter &prompter, Shell &shell) : m_prompter(prompter), m_shell(shell)
{
    cdsBookings.Name = QStringLiteral("cdsBookings");
    cdsGate.Name = QStringLiteral("cdsGate");
    defineBookingsTable();
    defineGateTable();

    cdsBookings.OnFilterRecord = [this](TClientDataSet &, bool &accept) {
        accept = filterAccepts(m_bookingFilter, false);
    };
    cdsGate.OnFilterRecord = [this](TClientDataSet &, bool &accept) { accept = filterAccepts(m_gateFilter, true); };
    cdsGate.BeforePost = [this](TClientDataSet &table) {
        TField &id = table.FieldByName(QStringLiteral("Gate ID"));
        if (id.AsString().isEmpty()) {
            // Read-only keeps people from changing it (the records editor); this rule gives it.
            const QString next = NextGateID();
            if (next.size() > id.Size())
                throw TollwardError(GateMessages::noGateIdLeft(next));
            const bool readOnly = std::exchange(id.ReadOnly, false);
            const auto keepReadOnly = qScopeGuard([&id, readOnly] { id.ReadOnly = readOnly; });
            id.SetAsString(next);
        }
        noteGivenGateId(id.AsString());
    };
}

QStringList TdmGate::GateFieldNames()
{
    QStringList names;
    for (const GateFieldLayout &layout : gateFields)
        names << QString::fromLatin1(layout.name);
    return names;
}

int TdmGate::GateFieldWidth(const QString &fieldName)
{
    for (const GateFieldLayout &layout : gateFields)
        if (fieldName == QLatin1String(layout.name))
            return layout.kept;
    return 0;
}

TdmGate::~TdmGate()
{
    cdsBookings.Close();
}

void TdmGate::defineGateTable()
{
    cdsGate.Close();
    cdsGate.ClearFields();
    cdsGate.FieldDefs().Clear();
    // The field objects keep fewer characters than the file stores for a few fields.
    for (const GateFieldLayout &layout : gateFields) {
        const QString name = QString::fromLatin1(layout.name);
        cdsGate.FieldDefs().Add(name, TFieldType::ftString, layout.stored);
        TField &field = cdsGate.AddField(name, TFieldType::ftString, layout.kept);
        field.SetDisplayLabel(QString::fromLatin1(layout.label));
    }
    cdsGate.FieldByName(QStringLiteral("Gate ID")).Required = true;
    addIndexPairs(cdsGate, gateIndexFields, int(std::size(gateIndexFields)));
    cdsGate.SetIndexName(QString());
    refreshFilterFields();
}

void TdmGate::defineBookingsTable()
{
    cdsBookings.Close();
    cdsBookings.ClearFields();
    cdsBookings.FieldDefs().Clear();
    for (const BookingFieldLayout &layout : bookingFields) {
        const QString name = QString::fromLatin1(layout.name);
        cdsBookings.FieldDefs().Add(name, layout.type, layout.width);
        TField &field = cdsBookings.AddField(name, layout.type, layout.width);
        field.SetDisplayLabel(QString::fromLatin1(layout.label));
    }
    addIndexPairs(cdsBookings, bookingIndexFields, int(std::size(bookingIndexFields)));
    refreshFilterFields();
}

void TdmGate::refreshFilterFields()
{
    auto fill = [](TClientDataSet &table, FilterFields &fields, bool gateTable) {
        fields = FilterFields();
        int n = 0;
        for (const char *name : searchedFields)
            fields.searched[n++] = table.FindField(QString::fromLatin1(name));
        if (gateTable)
            fields.searched[n] = table.FindField(QStringLiteral("Numberplate"));
        fields.gateId = table.FindField(QStringLiteral("Gate ID"));
    };
    fill(cdsBookings, m_bookingFilter, false);
    fill(cdsGate, m_gateFilter, true);
}

bool TdmGate::filterAccepts(const FilterFields &fields, bool gateTable)
{
    bool accept = true;
    if (gateTable && !m_filterText.isEmpty()) {
        // The records editor looks for its text whole, blanks and all.
        accept = false;
        for (int i = 0; i < 5 && !accept; ++i)
            if (TField *field = fields.searched[i])
                accept = ContainsTextNoCase(m_filterText, field->TextView(m_scratch));
        // A car registration typed into the gate records filter finds its record.
        if (!accept && fields.searched[5])
            accept = ContainsTextNoCase(m_filterText, fields.searched[5]->TextView(m_scratch));
    } else if (!gateTable) {
        // Each word in one of the fields, not necessarily the same: "smith ann" finds Ann Smith.
        for (qsizetype w = 0; w < m_filterWords.size() && accept; ++w) {
            accept = false;
            for (int i = 0; i < 5 && !accept; ++i)
                if (TField *field = fields.searched[i])
                    accept = ContainsTextNoCase(m_filterWords[w], field->TextView(m_scratch));
        }
    }
    if (accept && m_hideSignedIn && fields.gateId)
        accept = fields.gateId->TextView(m_scratch).isEmpty();
    return accept;
}

void TdmGate::SetTableFilter(const QString &text, bool hideSignedIn, TClientDataSet &table)
{
    if (text.isEmpty() && !hideSignedIn) {
        table.SetFiltered(false);
        return;
    }
    ControlsDisabler still(table);
    table.SetFiltered(false);
    SetFilterState(text, hideSignedIn);
    refreshFilterFields();
    table.SetFiltered(true);
}

void TdmGate::SetFilterState(const QString &text, bool hideSignedIn)
{
    m_filterText = text;
    m_filterWords.clear();
    for (QStringView word : FilterWords(text))
        m_filterWords.append(word.toString());
    m_hideSignedIn = hideSignedIn;
}

int TdmGate::ToggleSortIndex(TClientDataSet &table, const QString &fieldName)
{
    const QString ascending = QStringLiteral("i") + fieldName;
    const QString name = table.IndexName() != ascending ? ascending : ascending + QStringLiteral("Descending");
    if (!table.IndexDefs().Find(name))
        return 0;
    try {
        table.SetIndexName(name);
    } catch (const TollwardError &) {
        return 0;
    }
    return name.contains(QLatin1String("Descending")) ? 2 : 1;
}

void TdmGate::SplitEntry(const QString &line, QString &key, QString &value)
{
    const qsizetype at = line.indexOf(u'=');
    if (at < 0) {
        key = line;
        value.clear();
        return;
    }
    key = line.left(at);
    value = line.mid(at + 1);
}
