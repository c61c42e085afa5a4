/*
 * Runs nested modal dialogs through one replaceable runner and ties a picture drop-down to a
 * dataset field. The signals of the bound data source lead to refresh, which selects the item
 * matching the field; a user's pick leads to choose, which puts the row into edit and writes the
 * item's value. While choose writes, m_updating keeps refresh out, so the two directions do not
 * feed each other.
 */
#include "client/customers/CustomerDialogParts.h"

#include <QDialog>
#include <QSignalBlocker>

#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

KzDialogRunner &customerDialogPartsDialogRunner()
{
    static KzDialogRunner runner;
    return runner;
}

} // namespace

void kzSetCustomerDialogRunner(KzDialogRunner runner)
{
    customerDialogPartsDialogRunner() = std::move(runner);
}

int kzRunCustomerDialog(QDialog *dialog)
{
    if (const KzDialogRunner &runner = customerDialogPartsDialogRunner())
        return runner(dialog);
    return dialog->exec();
}

void kzOpenLookupList(KzField *field)
{
    if (!field)
        return;
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>());
    form->setLookupFieldName(field->FieldName());
    form->setLookupField(field);
    kzRunCustomerDialog(form.get());
}

// ---- TKzDBDateTimeEdit

TKzDBDateTimeEdit::TKzDBDateTimeEdit(QWidget *parent) : TKzDateEdit(parent), KzDataAware(this)
{
    setShowsTime(true);
}

// ---- TKzDBImageComboBox

TKzDBImageComboBox::TKzDBImageComboBox(QWidget *parent) : TKzComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this](int index) { kzRunCommand([this, index] { choose(index); }); });
}

void TKzDBImageComboBox::setDataBinding(KzDataSource *source, const QString &fieldName)
{
    // The old source's connections go first; otherwise its signals would still refresh this box,
    // and binding the same source twice would refresh it twice per signal.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        connect(source, &KzDataSource::dataSetReplaced, this, &TKzDBImageComboBox::refresh);
        connect(source, &KzDataSource::dataSetChanged, this, &TKzDBImageComboBox::refresh);
        connect(source, &KzDataSource::currentChanged, this, [this](int) { refresh(); });
        connect(source, &KzDataSource::stateChanged, this, &TKzDBImageComboBox::refresh);
        connect(source, &KzDataSource::recordChanged, this, [this](int) { refresh(); });
    }
    refresh();
}

void TKzDBImageComboBox::addImageItem(const QIcon &icon, const QString &text, const QVariant &value)
{
    addItem(icon, text, value);
}

KzField *TKzDBImageComboBox::field() const
{
    KzDataSet *ds = m_source ? m_source->DataSet() : nullptr;
    return ds && ds->Active() ? ds->FindField(m_fieldName) : nullptr;
}

void TKzDBImageComboBox::refresh()
{
    if (m_updating)
        return;
    const KzField *f = field();
    int index = -1;
    if (f && !f->IsNull()) {
        const qint64 value = f->AsLargeInt();
        // Values are compared as 64-bit integers and the first match wins. With items 0, 1 and 2 a
        // field of 2 selects index 2; a field of 7 leaves -1, which shows no item.
        for (int i = 0; i < count() && index < 0; ++i) {
            if (itemData(i).toLongLong() == value)
                index = i;
        }
    }
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void TKzDBImageComboBox::choose(int index)
{
    KzField *f = field();
    if (!f || index < 0) {
        refresh();
        return;
    }
    // Declared before the flag and so destroyed after it: when the edit throws, m_updating is down
    // again by the time refresh runs, which would otherwise return at once and leave the failed
    // choice showing.
    const KzRestoreOnFailure onFailure([&] { refresh(); });
    const KzScopedFlag updating(m_updating);
    kzEditRow(*f->DataSet());
    f->setValue(itemData(index));
}
