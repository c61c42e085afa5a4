#include "client/customers/CustomerDialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "client/core/KzDataSource.h"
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

// ---- TKzDBPopupMemoEdit

TKzDBPopupMemoEdit::TKzDBPopupMemoEdit(QWidget *parent) : TKzDBButtonEdit(parent)
{
    kzConnectCommand(this, &TKzButtonEdit::ButtonClick, this, [this] { openPopup(); });
}

void TKzDBPopupMemoEdit::acceptPopupText(const QString &text)
{
    KzField *field = binding() ? binding()->field() : nullptr;
    if (!field || isReadOnly())
        return;
    if (maxLength() > 0 && text.size() > maxLength())
        throw KzError(
            kzFormatS(kzUiText(QStringLiteral("ContactForm_TextTooLong")), {Caption, QString::number(maxLength())}));
    kzEditRow(*field->DataSet());
    field->setAsString(text);
}

void TKzDBPopupMemoEdit::openPopup()
{
    QDialog popup(this, Qt::Popup);
    auto *memo = new QPlainTextEdit(&popup);
    memo->setObjectName(QStringLiteral("PopupMemo"));
    memo->setPlainText(text());
    memo->setReadOnly(isReadOnly());
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *buttons = new QDialogButtonBox(&popup);
    buttons->addButton(kzUiText(QStringLiteral("ContactForm_Button1")), QDialogButtonBox::AcceptRole);
    buttons->addButton(kzUiText(QStringLiteral("ContactForm_Button2")), QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(memo);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &popup, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &popup, &QDialog::reject);
    popup.resize(qMax(width(), 240), 140);
    popup.move(mapToGlobal(QPoint(0, height())));
    if (kzRunCustomerDialog(&popup) == QDialog::Accepted)
        acceptPopupText(memo->toPlainText());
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
    m_updating = true;
    try {
        kzEditRow(*f->DataSet());
        f->setValue(itemData(index));
    } catch (...) {
        m_updating = false;
        refresh();
        throw;
    }
    m_updating = false;
}
