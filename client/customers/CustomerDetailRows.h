#pragma once

#include <QString>
#include <QVariant>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

// What the activity, project and forecast commands share.
namespace KzDetailRows {

// The dataset as it was, change log and all: a deletion or change whose save
// failed is undone with it, so the row stays in its list and nothing is left
// pending that a later save would send on its own.
class Snapshot
{
public:
    explicit Snapshot(KzDataSet &ds) : m_ds(ds) { m_copy.CopyFrom(ds, true); }
    Snapshot(const Snapshot &) = delete;
    Snapshot &operator=(const Snapshot &) = delete;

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

} // namespace KzDetailRows

// Lets the pipeline module's stand-in dialogs show their placeholder, which
// edits the one text a project or forecast needs (until the module lands).
void kzInstallPipelinePlaceholders();
