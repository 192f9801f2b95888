#pragma once
// Private parts of TClientDataSet, shared by its implementation files.
//
// Storage: a record is one text buffer holding all its text values end to end plus
// one fixed 8-byte cell per stored field (an offset and length into the buffer, an
// integer or a double), so 100,000 records cost little more than their text.
// The ordered lists hold record pointers; a deleted record stays in them as a hole
// until enough holes pile up (deleting every record one by one stays linear).
#include "TClientDataSet.h"

#include <QCollator>
#include <cmath>
#include <cstdint>
#include <limits>

namespace table {

union Cell {
    double f;
    qint64 i;
    struct {
        quint32 off;
        quint32 len; // 0 = empty: an empty text and an empty field are the same
    } t;
};

constexpr qint64 kNullInt = std::numeric_limits<qint64>::min();
constexpr quint64 kSeqStep = quint64(1) << 20;

inline bool isText(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftMemo;
}
inline bool isIntLike(TFieldType t)
{
    return t == TFieldType::ftInteger || t == TFieldType::ftBoolean;
}
inline double nullFloat()
{
    return std::numeric_limits<double>::quiet_NaN();
}

struct Rec {
    QString text;
    std::unique_ptr<Cell[]> cells;
    quint64 seq = 0;   // natural order
    quint64 stamp = 0; // new whenever the stored values change (RecordStamp)
    bool deleted = false;
    bool mark = false; // scratch for passes over the lists; false between them
    int logRefs = 0;   // change log entries that point here

    // Records come from slabs of many side by side: a filter pass reads a little of every
    // record, and 100,000 records spread over the heap cost it a page walk each.
    static void *operator new(size_t size);
    static void operator delete(void *p, size_t size);
};

// A field value in expanded form: the edit buffer and calculated fields use it.
struct Value {
    bool null = true;
    qint64 i = 0;
    double f = 0;
    QString s;
};

// A read-only look at a value, wherever it lives.
struct Ref {
    bool null = true;
    qint64 i = 0;
    double f = 0;
    QStringView s;
};

struct LogEntry {
    enum Kind : quint8 { Inserted = 0, Modified = 1, Deleted = 2 };
    Kind kind;
    Rec *rec;
    std::unique_ptr<Rec> before; // Modified: the values before the change
};

// Empties a text and keeps its storage when no other string shares it, so that the next
// text written into it needs none of its own.
inline void emptyKeepingStorage(QString &text)
{
    if (text.isDetached())
        text.truncate(0);
    else
        text = QString();
}

const QCollator &tableCollator();
// A stamp no record of any table has had before.
quint64 newStamp();
// The hash of a stored value that KeyLookup sorts by; text ignoring ASCII case when asked.
quint64 valueHash(const Ref &value, TFieldType type, bool caseInsensitive);

// Fills rec's text and cells from expanded values laid out as types.
void packRecord(Rec &rec, const std::vector<Value> &values, const std::vector<TFieldType> &types);
std::vector<Value> unpackRecord(const Rec &rec, const std::vector<TFieldType> &types);
std::unique_ptr<Rec> copyRecord(const Rec &rec, int cellCount);
Ref refOf(const Rec &rec, int slot, TFieldType type);

// What LoadFromStream builds before it touches the table.
struct LoadedTable {
    TFieldDefs defs;
    std::vector<TFieldType> types;
    std::vector<std::unique_ptr<Rec>> records; // natural order, deleted ones included
    std::vector<LogEntry> log;
    // Per storage slot, the length of its longest text, when the reading kept count;
    // empty when it did not.
    std::vector<quint32> longest;
};
LoadedTable readTable(const QByteArray &data); // binary or XML; TollwardError when bad
bool isTableData(const QByteArray &data);      // in one of the two forms, damaged or not
// Cuts the loaded texts to the widths per storage slot (0: no limit), as assigning them would.
void cutLoadedTexts(LoadedTable &t, const std::vector<int> &widths);
// The first width characters of a text, never half of a surrogate pair.
QStringView cutView(QStringView text, int width);
QString cutText(const QString &text, int width);
QByteArray writeTable(const TFieldDefs &defs, const std::vector<TFieldType> &types, const std::vector<Rec *> &natural,
                      const std::vector<LogEntry> &log);

} // namespace table

struct TClientDataSet::Impl {
    TClientDataSet *q = nullptr;
    std::vector<std::unique_ptr<TField>> defaults; // field objects for undeclared stored fields
    std::vector<TFieldType> types;                 // per storage slot
    int calcCount = 0;

    std::vector<std::unique_ptr<table::Rec>> pool; // every record object, live or deleted
    std::vector<table::Rec *> order;               // all records in the current order (with holes)
    std::vector<table::Rec *> view;                // when filtered: the visible ones (with holes)
    size_t liveOrder = 0;
    size_t liveView = 0;
    size_t deadInPool = 0; // deleted records no log entry keeps
    int cur = -1;          // position in rows()
    quint64 lastSeq = 0;
    std::vector<table::LogEntry> log;

    // Index in force (resolved from IndexName).
    int indexSlot = -1;
    TFieldType indexType = TFieldType::ftString;
    bool indexDesc = false;
    bool indexCalc = false;

    // A load under an index of numbers or dates sorts nothing yet: one pass finds the record
    // the order starts with, the current one, and the order is sorted when something reads it.
    // A registry opened newest transaction first is ordered by last name straight away, and
    // until then only its current record is read. While the order waits, order holds the
    // live records unsorted and without holes, the table is unfiltered and cur is 0.
    bool orderPending = false;
    table::Rec *pendingFirst = nullptr;
    void settleOrder()
    {
        if (orderPending)
            sortPending();
    }
    void sortPending();
    bool leaveOrderPending(); // at a load: true when the order waits

    // Editing.
    std::vector<table::Value> buf;
    table::Rec *editRec = nullptr;      // dsEdit: the record being changed
    table::Rec *insertBefore = nullptr; // dsInsert via Insert: the natural-order anchor

    // The record in view when it is not the current one (filter, grid, Locate), and its stamp.
    bool overriding = false;
    table::Rec *overrideRec = nullptr;
    quint64 overrideStamp = 0;

    // Calculated values of the record in view, computed when first read.
    std::vector<table::Value> calc;
    bool calcValid = false;
    bool inCalc = false;
    const void *calcKey = nullptr;

    std::vector<TDataSetObserver *> observers;
    bool pendingLayout = false;

    // Kept while no record is added, changed or removed (recordsChanged drops them). The
    // orders of indexes the table was in before, so that going back to one (a booking match
    // after a title click) takes it again instead of sorting every record; at most a few.
    struct KeptOrder {
        int slot = -1; // -1: natural order
        bool desc = false;
        std::vector<table::Rec *> order; // the live records, no holes
    };
    std::vector<KeptOrder> keptOrders;
    void keepOrder();     // the order in force, before the index changes
    bool takeKeptOrder(); // the order of the index now in force, when kept
    // Exact values of one stored field and their records, sorted by a hash of the value, so a
    // Locate by that field looks at a few records instead of all. Built on the second Locate
    // by a field with no change in between: a table that changes between its Locates is scanned.
    struct KeyLookup {
        int slot = -1;
        bool caseInsensitive = false;
        int uses = 0;
        bool built = false;
        std::vector<std::pair<quint64, table::Rec *>> entries;
    };
    std::vector<KeyLookup> lookups;
    KeyLookup *lookupFor(int slot, bool caseInsensitive); // null while a scan is as good
    void recordsChanged()
    {
        keptOrders.clear();
        lookups.clear();
        orderChanged(); // the stamps changed too
    }
    // For a filter that works from stamps alone: the stamps of order's records, place by
    // place (0 for a hole), so that a filter pass reads no record. Read again after any
    // change of the order or of the records.
    std::vector<quint64> orderStamps;
    std::vector<quint8> stampAnswers; // OnFilterStamps' answers, kept for the next pass's room
    quint64 orderVersion = 1;
    quint64 orderStampsVersion = 0;
    void orderChanged() { ++orderVersion; }
    const std::vector<quint64> &currentOrderStamps();

    std::vector<table::Rec *> &rows()
    {
        settleOrder();
        return q->m_filtered ? view : order;
    }
    size_t liveRows() const { return q->m_filtered ? liveView : liveOrder; }
    bool editing() const { return q->m_state == TDataSetState::dsEdit || q->m_state == TDataSetState::dsInsert; }
    table::Rec *current()
    {
        if (orderPending)
            return cur == 0 ? pendingFirst : nullptr;
        auto &r = rows();
        return cur >= 0 && cur < int(r.size()) && !r[size_t(cur)]->deleted ? r[size_t(cur)] : nullptr;
    }

    // Reading.
    table::Ref ref(const TField &field);
    void ensureCalc();
    void invalidateCalc() { calcValid = false; }

    // Order and filter.
    bool less(const table::Rec *a, const table::Rec *b) const;
    int compareKeys(const table::Rec *a, const table::Rec *b) const;
    void resolveIndex();
    void sortOrder();
    // live: the records to order; stamps: their stamps in the new order, given as it is dealt
    void orderByText(std::vector<table::Rec *> &live, std::vector<quint64> &stamps) const;
    void applyFilter();
    void visit(table::Rec *rec, const std::function<void()> &fn); // fn with rec in view
    bool accepts(table::Rec *rec);
    size_t insertSorted(std::vector<table::Rec *> &vec, table::Rec *rec);
    void compact(std::vector<table::Rec *> &vec, bool isRows);
    void compactAll();
    void maybeCompact();
    void collectGarbage(bool force = false); // force: after the log let go of records
    void rebuild(table::Rec *keepCurrent, bool atLoad = false);
    int findIn(const std::vector<table::Rec *> &vec, const table::Rec *rec) const;

    // Cursor.
    int firstLive(int from) const;
    int lastLive(int from) const;
    int rowOf(int pos); // rank of a rows() position among live entries (compacts)

    // Notifications.
    bool listening() const { return !observers.empty() && q->m_disableCount == 0; }
    void notify(TDataChange change, int row);
    void notifyLayout();
    void notifyCurrent();

    void clearData();
    void bindFields();  // FieldDefs -> Fields(); TollwardError on mismatch
    void checkBrowse(); // posts a pending edit before moving
};
