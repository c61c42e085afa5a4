/*
 * Ties a warehouse key to a combo box through dynamic properties on the box itself. A text change
 * looks up the key by name, while SetStorageNameByID goes from key to name; the muted property
 * keeps changes made by code from starting a lookup.
 */
#include "client/widgets/KzStoragePicker.h"

#include <QComboBox>
#include <QStringList>

#include "client/core/DM_ClientStock.h"
#include "client/widgets/KzGrid.h"

namespace {

const char kKeyProperty[] = "kzStorageKey";
const char kMutedProperty[] = "kzStorageMuted";
const char kAttachedProperty[] = "kzStorageAttached";

} // namespace

QString kzStorageKey(const QComboBox *cb)
{
    return cb->property(kKeyProperty).toString();
}

void kzSetStorageKey(QComboBox *cb, const QString &key)
{
    cb->setProperty(kKeyProperty, key);
}

void KzStoragePicker::FillMuti_Storage(QComboBox *cb)
{
    QStringList names;
    m_services.FillMuti_Storage(names);
    // Filling an empty box selects its first item, which would otherwise run the handler.
    cb->setProperty(kMutedProperty, true);
    cb->addItems(names);
    cb->setProperty(kMutedProperty, false);
    attach(cb);
}

void KzStoragePicker::attach(QComboBox *cb)
{
    // The mark sits on the box, so filling it again does not connect a second handler and double
    // each lookup.
    if (cb->property(kAttachedProperty).toBool())
        return;
    cb->setProperty(kAttachedProperty, true);
    QObject::connect(cb, &QComboBox::currentTextChanged, cb, [this, cb] {
        if (!cb->property(kMutedProperty).toBool())
            GetStorageIDByName(cb);
    });
}

void KzStoragePicker::SetStorageNameByID(QComboBox *cb, const QString &AID)
{
    cb->setProperty(kMutedProperty, true);
    const QString name = AID.isEmpty() ? QString() : m_services.GetStorageNameByID(AID);
    const int index = name.isEmpty() ? -1 : cb->findText(name);
    cb->setCurrentIndex(index);
    if (index < 0 && cb->isEditable())
        cb->setEditText(QString());
    // The key is stored only if its warehouse is listed, so key and shown name agree.
    kzSetStorageKey(cb, index < 0 ? QString() : AID);
    cb->setProperty(kMutedProperty, false);
}

void KzStoragePicker::GetStorageIDByName(QComboBox *cb)
{
    // In an editable box this also runs while the user types.
    const QString name = cb->currentText();
    kzSetStorageKey(cb, name.isEmpty() ? QString() : m_services.GetStorageIDByName(name));
}

void ProductBatchDelete(KzStockServices &services, TKzGrid &TableView)
{
    if (KzDataSet *ds = TableView.dataSet())
        services.ProductBatchDelete(*ds, TableView.selectedDataRows());
}
