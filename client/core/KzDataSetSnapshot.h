#pragma once

#include <QString>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

// A dataset as it was, change log and all: a deletion or change whose save
// failed is undone with it, so the row stays in its list and nothing is left
// pending that a later save would send on its own.
class KzDataSetSnapshot
{
public:
    explicit KzDataSetSnapshot(KzDataSet &ds) : m_ds(ds) { m_copy.CopyFrom(ds, true); }
    KzDataSetSnapshot(const KzDataSetSnapshot &) = delete;
    KzDataSetSnapshot &operator=(const KzDataSetSnapshot &) = delete;

    // Puts the rows back, positioned on the key when it is given.
    void restore(const QString &keyField = QString(), const QString &key = QString())
    {
        if (kzEditing(m_ds))
            m_ds.Cancel();
        m_ds.CopyFrom(m_copy, true);
        if (!key.isEmpty() && kzHasRows(m_ds))
            m_ds.Locate(keyField, key);
    }

private:
    KzDataSet &m_ds;
    KzDataSet m_copy;
};
