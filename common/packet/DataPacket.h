#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "common/packet/KzRowTable.h"
#include "common/types/FieldType.h"

// A field definition as a packet carries it.
struct KzFieldDef
{
    QString name;
    KzFieldType type = KzFieldType::Unknown;
    int size = 0;          // characters for String, else 0
    bool required = false; // NOT NULL in the source
    bool readOnly = false;

    friend bool operator==(const KzFieldDef &, const KzFieldDef &) = default;
};

// A table: field definitions and rows. GetData returns one. The rows are
// held in compact column storage (KzRowTable) and read as KzRow or value by
// value.
struct KzDataPacket
{
    QList<KzFieldDef> fields;
    KzRowTable rows;

    int fieldIndex(const QString &name) const; // ignoring case, -1 when absent
};

// Update status of a row of a delta packet. The numbers are part of the format.
enum class KzUpdateStatus : quint8 {
    Unmodified = 0, // the original values of the Modified row that follows
    Modified = 1,
    Inserted = 2,
    Deleted = 3,
};

// One row of a delta. For a Modified row only the fields whose bit is set in
// `assigned` carry a new value (which may be an explicit null: the field was
// cleared); the others were not touched. For every other status all fields are
// assigned and `assigned` may be left empty. The codec reads an untouched
// field as QVariant() and a cleared one as kzNull().
struct KzDeltaRow
{
    KzUpdateStatus status = KzUpdateStatus::Inserted;
    KzRow values;
    QBitArray assigned;

    bool isAssigned(int field) const
    {
        return status != KzUpdateStatus::Modified || (field < assigned.size() && assigned.testBit(field));
    }
};

// The pending changes of a dataset, in the order of its change log. A modified
// row is two consecutive rows: Unmodified (old values) then Modified.
struct KzDeltaPacket
{
    QList<KzFieldDef> fields;
    QList<KzDeltaRow> rows;

    int fieldIndex(const QString &name) const; // ignoring case, -1 when absent
    bool isEmpty() const { return rows.isEmpty(); }
};
