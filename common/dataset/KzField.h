#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"

class KzDataSet;

// One field of a dataset. Reads give the value of the dataset's current
// record (the edit buffer while editing or inserting); writes need the dataset
// in edit or insert state. Typed reads of a null give "", 0, false or an
// invalid date; typed writes convert and refuse what does not fit (KzError).
class KzField
{
public:
    KzField(KzDataSet *dataSet, int index, const KzFieldDef &def);
    KzField(const KzField &) = delete;
    KzField &operator=(const KzField &) = delete;

    KzDataSet *DataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_def.name; }
    KzFieldType DataType() const { return m_def.type; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    int Index() const { return m_index; }
    const KzFieldDef &def() const { return m_def; }
    bool ReadOnly() const { return m_def.readOnly; }
    void setReadOnly(bool readOnly) { m_def.readOnly = readOnly; }

    // The stored value: an invalid QVariant for null.
    QVariant Value() const;
    void setValue(const QVariant &value);
    QVariant AsVariant() const { return Value(); }
    void setAsVariant(const QVariant &value) { setValue(value); }
    bool IsNull() const;
    void Clear();
    // The current row's value before its pending change: as loaded or last
    // merged (MergeChangeLog), also while the row is being edited and after
    // an edit is posted. Null for a new row. An invalid QVariant for null.
    QVariant OldValue() const;

    QString AsString() const;
    void setAsString(const QString &text);
    int AsInteger() const;
    void setAsInteger(int value);
    qint64 AsLargeInt() const;
    void setAsLargeInt(qint64 value);
    double AsFloat() const;
    void setAsFloat(double value);
    KzMoney AsCurrency() const;
    void setAsCurrency(KzMoney value);
    bool AsBoolean() const;
    void setAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &value);

    // Blob fields: bytes, and files read into or written from the field.
    QByteArray AsBytes() const;
    void setAsBytes(const QByteArray &bytes);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;

private:
    friend class KzDataSet;
    void redefine(int index, const KzFieldDef &def)
    {
        m_index = index;
        m_def = def;
    }

    KzDataSet *m_dataSet;
    int m_index;
    KzFieldDef m_def;
};
