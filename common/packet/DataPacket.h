#pragma once

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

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

// One row: one value per field, in field order. A null value is a QVariant for
// which kzIsNull() holds (the codec writes invalid QVariant() on read).
using KzRow = QList<QVariant>;

// A table: field definitions and rows. GetData returns one.
struct KzDataPacket
{
    QList<KzFieldDef> fields;
    QList<KzRow> rows;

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
