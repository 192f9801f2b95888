#pragma once
// TClientDataSet: the in-memory table every body of data of the program lives in.
// Typed fields, one current record, named indexes, a record filter, calculated
// fields, record events and a change log; shown in grids through a model that
// listens to its change notifications.
#include "DateTime.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;

enum class TFieldType { ftString, ftInteger, ftBoolean, ftDate, ftDateTime, ftCurrency, ftMemo };
enum class TFieldKind { fkData, fkCalculated };
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

QString FieldTypeName(TFieldType type); // "ftString", "ftInteger", ...
// An amount or other float as AsString gives it: plain decimal, up to 15 significant
// digits, no exponent (1e-05 is "0.00001", 1e20 twenty-one digits).
QString FloatToPlainText(double value);

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0; // width of a text field in characters; 0 for other types
};

class TFieldDefs {
public:
    void Clear() { m_defs.clear(); }
    void Add(const QString &name, TFieldType type, int size = 0) { m_defs.push_back({name, type, size}); }
    int Count() const { return int(m_defs.size()); }
    const TFieldDef &operator[](int i) const { return m_defs[size_t(i)]; }
    int IndexOf(const QString &name) const; // ignoring case; -1 when absent

private:
    std::vector<TFieldDef> m_defs;
};

struct TIndexDef {
    QString Name;
    QString Field;
    bool Descending = false;
};

class TIndexDefs {
public:
    void Clear() { m_defs.clear(); }
    void Add(const QString &name, const QString &field, bool descending)
    {
        m_defs.push_back({name, field, descending});
    }
    int Count() const { return int(m_defs.size()); }
    const TIndexDef &operator[](int i) const { return m_defs[size_t(i)]; }
    const TIndexDef *Find(const QString &name) const; // exact name

private:
    std::vector<TIndexDef> m_defs;
};

// A field object: reads and writes one field of the record in view (the current
// record, or the record under test while the filter or a grid reads it).
class TField {
public:
    using GetTextHandler = std::function<void(TField &field, QString &text, bool displayText)>;

    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    TFieldKind FieldKind() const { return m_kind; }
    int Size() const { return m_size; }   // characters a text value keeps when assigned
    int Index() const { return m_index; } // position in Fields()
    TClientDataSet &DataSet() const { return *m_dataSet; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void SetDisplayLabel(const QString &label) { m_displayLabel = label; }
    bool Required = false;
    bool ReadOnly = false;
    bool Visible = true;
    GetTextHandler OnGetText;

    bool IsNull() const;
    void Clear(); // makes the field empty

    QString AsString() const;
    void SetAsString(const QString &text); // errors: text that does not convert
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    TDateTime AsDateTime() const;
    void SetAsDateTime(TDateTime value);
    QVariant Value() const; // null QVariant when empty
    void SetValue(const QVariant &value);

    // Text for grids: OnGetText with the display flag, else AsString.
    QString DisplayText() const;

    // Fast read for hot loops (filters): a view of the field's text. Text fields are
    // returned without copying; other types are formatted into scratch.
    QStringView TextView(QString &scratch) const;

private:
    friend class TClientDataSet;
    TField() = default;
    TClientDataSet *m_dataSet = nullptr;
    QString m_name;
    QString m_displayLabel;
    TFieldType m_type = TFieldType::ftString;
    TFieldKind m_kind = TFieldKind::fkData;
    int m_size = 0;
    int m_index = 0;
    int m_slot = -1; // storage slot of a data field, or calculated slot
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// What a listener (a grid's model) hears. Rows are positions among the visible
// records in the current order, from 0.
enum class TDataChange {
    RecordAdded,           // row = the new record's row
    RecordRemoved,         // row = the row it had
    RecordChanged,         // row = its row (its place may have moved: then LayoutChanged is sent instead)
    CurrentMoved,          // row = the current row, -1 when none
    LayoutChanged,         // anything else: opened, closed, emptied, order or filter changed
    RecordAboutToBeAdded,  // row = the row the new record will have; RecordAdded follows
    RecordAboutToBeRemoved // row = its row, still in place; RecordRemoved follows
};

class TDataSetObserver {
public:
    virtual ~TDataSetObserver() = default;
    virtual void dataSetChanged(TClientDataSet &dataSet, TDataChange change, int row) = 0;
};

class TClientDataSet {
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet &) = delete;
    TClientDataSet &operator=(const TClientDataSet &) = delete;

    QString Name; // for messages only

    // Structure. Declare persistent fields (with their own kept width, label,
    // handlers, calculated fields) before CreateDataSet or LoadFromStream; stored
    // fields without a declared object get a default one from the field definitions.
    TFieldDefs &FieldDefs() { return m_fieldDefs; }
    const TFieldDefs &FieldDefs() const { return m_fieldDefs; }
    TField &AddField(const QString &name, TFieldType type, int size = 0, TFieldKind kind = TFieldKind::fkData);
    void ClearFields(); // only while inactive
    const std::vector<TField *> &Fields() const { return m_fieldList; }
    int FieldCount() const { return int(m_fieldList.size()); }
    TField &FieldByName(const QString &name) const; // ignoring case; error when none
    TField *FindField(const QString &name) const;   // nullptr when none

    // Lifecycle.
    void CreateDataSet();
    bool Active() const { return m_state != TDataSetState::dsInactive; }
    void SetActive(bool active); // true on a table never created or loaded: error
    void Close();
    void EmptyDataSet();
    TDataSetState State() const { return m_state; }

    // Binary form (ours, bounds-checked), or reading the XML data packet; errors on bad data.
    void SaveToStream(QIODevice &device) const;
    void LoadFromStream(QIODevice &device);
    // Whether the data is in a form LoadFromStream reads (it may still find it damaged).
    static bool IsTableData(const QByteArray &data);

    // Navigation over the visible records in the current order.
    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const;        // 1-based row of the current record, 0 when none
    void SetRecNo(int recNo); // 1-based
    bool Locate(const QString &keyFields, const QVariantList &keyValues, TLocateOptions options = 0);

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();

    // Order.
    TIndexDefs &IndexDefs() { return m_indexDefs; }
    const TIndexDefs &IndexDefs() const { return m_indexDefs; }
    QString IndexName() const { return m_indexName; }
    void SetIndexName(const QString &name); // undefined name: error, order unchanged

    // Filter.
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);
    std::function<void(TClientDataSet &, bool &accept)> OnFilterRecord;
    // Whether OnFilterRecord reads the stored values of most records, so the filter pass
    // fetches them ahead; false for a filter that works from RecordStamp alone (it may still
    // read the values of a few), whose pass takes the stamps from a list beside the order.
    bool FilterReadsValues = true;
    // With FilterReadsValues false, a filter may answer a whole pass at once from the stamps
    // of the records in the current order: each answer, given as FilterAsk, becomes
    // FilterShow, FilterHide, or stays FilterAsk for OnFilterRecord to decide that record.
    enum FilterAnswer : quint8 { FilterHide = 0, FilterShow = 1, FilterAsk = 2 };
    std::function<void(const std::vector<quint64> &stamps, std::vector<quint8> &answers)> OnFilterStamps;

    // Events.
    std::function<void(TClientDataSet &)> AfterInsert;
    std::function<void(TClientDataSet &)> BeforePost; // may throw SilentAbort
    std::function<void(TClientDataSet &)> OnCalcFields;

    // Change log.
    bool LogChanges() const { return m_logChanges; }
    void SetLogChanges(bool log);
    void MergeChangeLog();
    void CancelUpdates();
    int ChangeCount() const;

    // Grids.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    void AddObserver(TDataSetObserver *observer);
    void RemoveObserver(TDataSetObserver *observer);
    // Display text of a field of the visible record at row (from 0), without moving the
    // current record.
    QString CellText(int row, int fieldIndex, bool displayText = true);
    // Runs fn with the record at row (from 0) in view, without moving the current record.
    void WithRecordAt(int row, const std::function<void()> &fn);
    // Runs fn with each record in view in turn, those the filter hides too, without moving
    // the current record. fn only reads.
    void ForEachRecord(const std::function<void()> &fn);
    // The same in no particular order but the one the records lie in memory: a walk that
    // needs no order (a count, a cache of every record) reads them far faster than in an
    // index's order, which jumps about.
    void ForEachRecordUnordered(const std::function<void()> &fn);
    // A number that stands for the record in view with its stored values, so a filter can
    // keep what it derived from them: a record gets a new one whenever its stored values
    // change, and no two records ever share one. 0 while the values are pending (being
    // edited or inserted) or no record is in view.
    quint64 RecordStamp() const;

    struct Impl;

private:
    friend class TField;
    std::unique_ptr<Impl> d;
    TFieldDefs m_fieldDefs;
    TIndexDefs m_indexDefs;
    std::vector<std::unique_ptr<TField>> m_declared; // persistent field objects
    std::vector<TField *> m_fieldList;
    QString m_indexName;
    TDataSetState m_state = TDataSetState::dsInactive;
    bool m_eof = true;
    bool m_bof = true;
    bool m_filtered = false;
    bool m_logChanges = true;
    int m_disableCount = 0;
};

// Keeps a table's grids still for the life of the object, on every exit.
class ControlsDisabler {
public:
    explicit ControlsDisabler(TClientDataSet &table) : m_table(table) { m_table.DisableControls(); }
    ~ControlsDisabler() { m_table.EnableControls(); }
    ControlsDisabler(const ControlsDisabler &) = delete;
    ControlsDisabler &operator=(const ControlsDisabler &) = delete;

private:
    TClientDataSet &m_table;
};
