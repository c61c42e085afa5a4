/*
 * Assembles a KzDeltaPacket row by row for tests that save changes. The constructor fixes the
 * field list, the chained calls append rows in the order they are made, and packet() or the
 * conversion hands out a copy. Row values must therefore follow the order of the names given to
 * the constructor.
 */
#pragma once

#include <QBitArray>
#include <QHash>
#include <QStringList>

#include "common/packet/DataPacket.h"

// Writes delta packets the way a client dataset's change log produces them.
class DeltaBuilder
{
public:
    explicit DeltaBuilder(const QStringList &fields)
    {
        for (const QString &name : fields) {
            KzFieldDef f;
            f.name = name;
            f.type = KzFieldType::String;
            f.size = 200;
            m_packet.fields.append(f);
        }
    }

    DeltaBuilder &insert(const KzRow &values) { return add(KzUpdateStatus::Inserted, values); }
    DeltaBuilder &remove(const KzRow &values) { return add(KzUpdateStatus::Deleted, values); }
    // The old row, then the change carrying exactly `changes` (a null value:
    // the field was cleared).
    DeltaBuilder &modify(const KzRow &old, const QHash<QString, QVariant> &changes)
    {
        add(KzUpdateStatus::Unmodified, old);
        KzDeltaRow r;
        r.status = KzUpdateStatus::Modified;
        r.values = KzRow(m_packet.fields.size());
        // The bits tell a cleared field from an untouched one, as both hold a null value: only
        // fields named in changes get their bit set.
        r.assigned = QBitArray(m_packet.fields.size());
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            // The index is used without a check, so each key must be one of the constructor's
            // field names.
            const int i = m_packet.fieldIndex(it.key());
            r.values[i] = it.value();
            r.assigned.setBit(i);
        }
        m_packet.rows.append(r);
        return *this;
    }

    KzDeltaPacket packet() const { return m_packet; }
    operator KzDeltaPacket() const { return m_packet; }

private:
    DeltaBuilder &add(KzUpdateStatus status, const KzRow &values)
    {
        KzDeltaRow r;
        r.status = status;
        r.values = values;
        m_packet.rows.append(r);
        return *this;
    }

    KzDeltaPacket m_packet;
};
