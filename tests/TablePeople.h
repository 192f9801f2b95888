#pragma once
// A small people table the table tests share, and stream helpers.
#include "table/TClientDataSet.h"

#include <QBuffer>
#include <QStringList>

namespace peopletable {

// The notifications a table sent, in order.
class Recorder : public TDataSetObserver {
public:
    QList<QPair<TDataChange, int>> seen;
    void dataSetChanged(TClientDataSet &, TDataChange change, int row) override { seen.append({change, row}); }
};

// A small people table: Id integer, Last Name / First Name text, Member boolean, Joined date.
inline void declarePeople(TClientDataSet &t)
{
    t.Name = QStringLiteral("cdsPeople");
    t.AddField(QStringLiteral("Id"), TFieldType::ftInteger);
    t.AddField(QStringLiteral("Last Name"), TFieldType::ftString, 20);
    t.AddField(QStringLiteral("First Name"), TFieldType::ftString, 20);
    t.AddField(QStringLiteral("Member"), TFieldType::ftBoolean);
    t.AddField(QStringLiteral("Joined"), TFieldType::ftDate);
    t.IndexDefs().Add(QStringLiteral("iLast Name"), QStringLiteral("Last Name"), false);
    t.IndexDefs().Add(QStringLiteral("iLast NameDescending"), QStringLiteral("Last Name"), true);
    t.IndexDefs().Add(QStringLiteral("iId"), QStringLiteral("Id"), false);
    t.IndexDefs().Add(QStringLiteral("iJoined"), QStringLiteral("Joined"), false);
}

inline void addPerson(TClientDataSet &t, int id, const QString &last, const QString &first)
{
    t.Append();
    t.FieldByName(QStringLiteral("Id")).SetAsInteger(id);
    t.FieldByName(QStringLiteral("Last Name")).SetAsString(last);
    t.FieldByName(QStringLiteral("First Name")).SetAsString(first);
    t.Post();
}

// Fills the table with the five people most tests use, in this natural order.
inline void fillPeople(TClientDataSet &t)
{
    declarePeople(t);
    t.CreateDataSet();
    addPerson(t, 5, QStringLiteral("smith"), QStringLiteral("Ann"));
    addPerson(t, 3, QStringLiteral("Brown"), QStringLiteral("Bob"));
    addPerson(t, 9, QStringLiteral("Smithers"), QStringLiteral("Cy"));
    addPerson(t, 1, QStringLiteral("Smith"), QStringLiteral("Di"));
    addPerson(t, 7, QStringLiteral("Ávila"), QStringLiteral("Ed"));
}

inline QStringList column(TClientDataSet &t, const QString &field)
{
    QStringList values;
    for (t.First(); !t.Eof(); t.Next())
        values << t.FieldByName(field).AsString();
    return values;
}

inline QByteArray saved(TClientDataSet &t)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    t.SaveToStream(buffer);
    return buffer.data();
}

inline void load(TClientDataSet &t, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    t.LoadFromStream(buffer);
}

} // namespace peopletable
