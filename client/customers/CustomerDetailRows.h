#pragma once

#include <QString>
#include <QVariant>

#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

// Small pieces the activity, project and forecast commands share.
namespace KzDetailRows {

inline bool hasRows(const KzDataSet &ds)
{
    return ds.Active() && !ds.IsEmpty();
}

inline bool editing(const KzDataSet &ds)
{
    return ds.State() == KzDataSetState::Edit || ds.State() == KzDataSetState::Insert;
}

inline QString text(const KzDataSet &ds, const QString &name)
{
    const KzField *f = ds.Active() ? ds.FindField(name) : nullptr;
    return f ? f->AsString() : QString();
}

inline void setIfPresent(KzDataSet &ds, const QString &name, const QVariant &value)
{
    if (KzField *f = ds.FindField(name))
        f->setValue(value);
}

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
        if (editing(m_ds))
            m_ds.Cancel();
        m_ds.CopyFrom(m_copy, true);
        if (!key.isEmpty() && hasRows(m_ds))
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
