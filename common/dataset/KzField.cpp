#include "common/dataset/KzField.h"

#include <QFile>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzFieldValue.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/types/KzWallClock.h"

KzField::KzField(KzDataSet *dataSet, int index, const KzFieldDef &def) : m_dataSet(dataSet), m_index(index), m_def(def)
{
}

QVariant KzField::Value() const
{
    const QVariant &v = m_dataSet->currentValue(m_index);
    return kzIsNull(v) ? QVariant() : v;
}

void KzField::setValue(const QVariant &value)
{
    m_dataSet->setCurrentValue(m_index, value);
}
QVariant KzField::OldValue() const
{
    const QVariant &v = m_dataSet->currentOldValue(m_index);
    return kzIsNull(v) ? QVariant() : v;
}

bool KzField::IsNull() const
{
    return kzIsNull(m_dataSet->currentValue(m_index));
}
void KzField::Clear()
{
    setValue(QVariant());
}

QString KzField::AsString() const
{
    return kzFieldValueText(m_def.type, m_dataSet->currentValue(m_index));
}
void KzField::setAsString(const QString &text)
{
    setValue(text);
}

namespace {
// The stored value read as another type; a value that does not convert is an error.
QVariant readAs(const KzField &field, KzFieldType type)
{
    const QVariant v = field.Value();
    if (kzIsNull(v))
        return {};
    return kzCoerceFieldValue(type, v);
}
} // namespace

int KzField::AsInteger() const
{
    return readAs(*this, KzFieldType::Integer).toInt();
}
void KzField::setAsInteger(int value)
{
    setValue(value);
}
qint64 KzField::AsLargeInt() const
{
    return readAs(*this, KzFieldType::Largeint).toLongLong();
}
void KzField::setAsLargeInt(qint64 value)
{
    setValue(value);
}
double KzField::AsFloat() const
{
    return readAs(*this, KzFieldType::Float).toDouble();
}
void KzField::setAsFloat(double value)
{
    setValue(value);
}
KzMoney KzField::AsCurrency() const
{
    const QVariant v = readAs(*this, KzFieldType::Currency);
    return v.isValid() ? v.value<KzMoney>() : KzMoney();
}
void KzField::setAsCurrency(KzMoney value)
{
    setValue(QVariant::fromValue(value));
}
bool KzField::AsBoolean() const
{
    return readAs(*this, KzFieldType::Boolean).toBool();
}
void KzField::setAsBoolean(bool value)
{
    setValue(value);
}
QDateTime KzField::AsDateTime() const
{
    return readAs(*this, KzFieldType::DateTime).toDateTime();
}
// A local value in a clock gap is invalid to Qt yet names a wall clock: only
// a value without a date is "no date".
void KzField::setAsDateTime(const QDateTime &value)
{
    const QDateTime wallClock = kzWallClock(value);
    setValue(wallClock.isValid() ? QVariant(wallClock) : QVariant());
}

QByteArray KzField::AsBytes() const
{
    const QVariant v = Value();
    if (kzIsNull(v))
        return {};
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return AsString().toUtf8();
}

void KzField::setAsBytes(const QByteArray &bytes)
{
    if (kzIsTextType(m_def.type))
        setValue(QString::fromUtf8(bytes));
    else
        setValue(bytes);
}

void KzField::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw KzError(QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KzError(QStringLiteral("无法读取文件“%1”：%2").arg(fileName, file.errorString()));
    setAsBytes(bytes);
}

void KzField::SaveToFile(const QString &fileName) const
{
    const QByteArray bytes = AsBytes();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw KzError(QStringLiteral("无法写入文件“%1”：%2").arg(fileName, file.errorString()));
}
