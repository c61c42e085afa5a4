/*
 * Edits one prior-gathering account: its company, currency and memo. kzShowPriorGatheringEditor()
 * binds the dialog to the module's MainDataSet and sets the kind of company, which decides the
 * picker, the quick lookup and the query used. A name that was typed or picked is resolved through
 * lookUpCompany(), which leaves the match in TempDataSet for the caller to copy from. DoAction()
 * resolves the name once more and hands the module the account key from before the edit;
 * CancelAction() discards the changes.
 */
#include "client/orders/SetPriorGathering.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/orders/PriorGatheringManagerDM.h"
#include "client/widgets/FastLookup.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

const QString kSetPriorGatheringNameField = QStringLiteral("Sale_Prior_Gathering_Company_Name");
const QString kSetPriorGatheringCompanyField = QStringLiteral("Sale_Prior_Gathering_Company_ID");

QString key(const char *item)
{
    return QStringLiteral("PriorGatheringManagerForm_") + QLatin1String(item);
}

// How a company of each kind is found by its exact name.
struct CompanyQuery
{
    const char *query;
    const char *nameField;
};

// Customers are the fallback: pgtNull and any kind without a case of its own end at the customer
// query.
CompanyQuery companyQueryOf(TPriorGatheringType kind)
{
    switch (kind) {
    case pgtChannel: return {"SetSale_OrderForm_GetContactbyChannel", "Channel_Name"};
    case pgtProvide: return {"SetStock_OrderForm_GetContact", "Provide_Name"};
    case pgtCustomer:
    case pgtNull: break;
    }
    return {"SetSale_OrderForm_GetContactbyCustomer", "Cust_Name"};
}

bool usesCurrencies()
{
    // Tests the client module and its options before reading the switch, so a missing one counts
    // as "no currencies".
    return DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
}

} // namespace

TSetPriorGatheringForm::TSetPriorGatheringForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("SetPriorGatheringForm"));
    setButtonKeys(key("bn_OK"), key("bn_Cancel"));
    bn_OK = KzButton1;
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_OK->setDefault(true);
    bn_Cancel = KzButton2;
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->tabBar()->hide();

    ed_Name = new TKzDBButtonEdit;
    ed_Name->setObjectName(QStringLiteral("ed_Name"));
    ed_Money = new TKzDBCurrencyEdit;
    ed_Money->setObjectName(QStringLiteral("ed_Money"));
    // The amount cannot be typed here, yet DoAction() refuses a row where it is null, so a new row
    // must have its amount before the dialog opens.
    ed_Money->setReadOnly(true);
    Edit_CurrencyFormat = new TKzComboBox;
    Edit_CurrencyFormat->setObjectName(QStringLiteral("Edit_CurrencyFormat"));
    ed_Memo = new TKzDBEdit;
    ed_Memo->setObjectName(QStringLiteral("ed_Memo"));

    using namespace KzLayouting;
    layOutPage(
        page,
        Form{labelled(kSetPriorGatheringNameField, ed_Name, key("ed_Name")),
             labelled(QStringLiteral("Sale_Prior_Gathering_Money"), ed_Money, key("ed_Money")),
             labelled(QStringLiteral("CurrencyFormat"), Edit_CurrencyFormat, QStringLiteral("MainForm_CurrencyFormat")),
             labelled(QStringLiteral("Sale_Prior_Gathering_Memo"), ed_Memo, key("ed_Memo"))}
            .columnStretch(1, 1)
            .rowStretch(4, 1));
    Label_CurrencyFormat = labelOf(QStringLiteral("CurrencyFormat"));
    for (QWidget *box : {static_cast<QWidget *>(ed_Name), static_cast<QWidget *>(ed_Memo)})
        box->setMinimumWidth(260);
    bindFields();

    kzConnectCommand(ed_Name, &TKzButtonEdit::ButtonClick, this, [this] { ed_NamePropertiesButtonClick(); });
    // textEdited reports typing by the user and not texts set by code, so filling the box from the
    // data does not open the lookup. The checks also keep it shut before FormShow() is done, while
    // a picker is open and when no kind is set.
    kzConnectCommand(ed_Name, &QLineEdit::textEdited, this, [this] {
        if (m_inited && !m_pickerOpen && CurrentType != pgtNull)
            TFastLookupForm::SetType(ed_Name,
                                     CurrentType == pgtChannel       ? fltChannel
                                         : CurrentType == pgtProvide ? fltProvide
                                                                     : fltCustomer);
    });
    // Fires on Enter or when the box loses focus, so the company is resolved once per finished
    // entry and not per keystroke.
    kzConnectCommand(ed_Name, &QLineEdit::editingFinished, this, [this] { ed_NamePropertiesEditValueChanged(); });
}

TSetPriorGatheringForm::~TSetPriorGatheringForm()
{
    // The lookup is closed with the dialog, since it was opened for ed_Name, which goes away here.
    TFastLookupForm::CloseSelf();
}

void TSetPriorGatheringForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(key("SetPriorGathering")));
    const bool currencies = usesCurrencies();
    if (currencies) {
        // clear() loses the selection, so the text is kept and set again after the refill;
        // InitUI() runs again on each show.
        const QString current = Edit_CurrencyFormat->currentText();
        Edit_CurrencyFormat->clear();
        // One currency per line, with empty lines skipped: "RMB", an empty line and "USD" give two
        // entries.
        Edit_CurrencyFormat->addItems(
            DM_ClientForm->SystemOptions()->MoneyTypeList.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        Edit_CurrencyFormat->setCurrentText(current);
    }
    Edit_CurrencyFormat->setVisible(currencies);
    Label_CurrencyFormat->setVisible(currencies);
}

void TSetPriorGatheringForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
    KzDataSet *ds = DataSet();
    if (ds && ds->State() == KzDataSetState::Insert) {
        if (Edit_CurrencyFormat->count() > 0) {
            // A new account starts with the first currency of the list, written to the field as
            // well, so that box and row agree.
            Edit_CurrencyFormat->setCurrentIndex(0);
            ds->FieldByName(QStringLiteral("CurrencyFormat")).setAsString(Edit_CurrencyFormat->itemText(0));
        }
        // A new account has no earlier key, so an empty one is passed on when saving.
        m_before = KzAccountKey();
    } else if (ds) {
        // Company and currency are remembered before the user can change them; SaveAccount()
        // receives this pair next to the edited row.
        m_before = {kzFieldText(*ds, kSetPriorGatheringCompanyField),
                    kzFieldText(*ds, QStringLiteral("CurrencyFormat"))};
    }
    // Set last, so that texts arriving while the dialog opens start neither a lookup nor a company
    // query.
    m_inited = true;
}

void TSetPriorGatheringForm::ed_NamePropertiesButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    TFastLookupForm::CloseSelf();
    m_pickerOpen = true;
    // Clears the flag on every way out, also when a picker raises an error; left set, it would
    // keep the quick lookup shut.
    const auto resume = qScopeGuard([this] { m_pickerOpen = false; });
    KzField *id = ds->FindField(kSetPriorGatheringCompanyField);
    KzField *name = ds->FindField(kSetPriorGatheringNameField);
    if (CurrentType == pgtProvide)
        KzPartnersFace::get().SelectProvide(id, name);
    else if (CurrentType == pgtChannel)
        KzPartnersFace::get().SelectChannel(id, name);
    else
        KzCustomersFace::get().SelectCustomer(id, name);
    // The picker fills key and name; this call brings in the user and department that belong to
    // them.
    ed_NamePropertiesEditValueChanged();
}

bool TSetPriorGatheringForm::lookUpCompany(const QString &name)
{
    const CompanyQuery q = companyQueryOf(CurrentType);
    // Replaces the former result each time, so callers must copy from TempDataSet before the next
    // lookup.
    TempDataSet.setData(
        DM_DataAccessForm->GetData(QString::fromLatin1(q.query), {QString::fromLatin1(q.nameField)}, {name}));
    TempDataSet.First();
    // An empty name counts as not found, whatever the query returned.
    return !name.isEmpty() && !TempDataSet.IsEmpty();
}

void TSetPriorGatheringForm::ed_NamePropertiesEditValueChanged()
{
    KzDataSet *ds = DataSet();
    // An unknown name ends here without a message and leaves the row alone; DoAction() is where it
    // is refused.
    if (!m_inited || !ds || !ds->Active() || !lookUpCompany(ed_Name->text()))
        return;
    if (ds->State() == KzDataSetState::Browse)
        ds->Edit();
    // The first column of each company query has to be the company's key, since it is read by
    // position and not by name.
    ds->FieldByName(kSetPriorGatheringCompanyField).setAsString(TempDataSet.Fields(0).AsString());
    // User and department are taken over just where the edited data set has such a field.
    for (const char *field : {"User_Name", "Department_Name"})
        if (KzField *f = ds->FindField(QLatin1String(field)))
            f->setValue(TempDataSet.FieldByName(QLatin1String(field)).Value());
}

void TSetPriorGatheringForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !Module)
        return;
    const QString name = ed_Name->text().trimmed();
    // The lookup stands last, so the query runs once the name and amount are present. All three
    // failures share one message, and the focus goes back to the name.
    if (name.isEmpty() || ds->FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).IsNull()
        || !lookUpCompany(name)) {
        ed_Name->setFocus();
        throw KzError(kzUiText(key("IsEmpty")));
    }
    if (ds->State() == KzDataSetState::Browse)
        ds->Edit();
    // The typed name decides the company, also when a picker chose before.
    ds->FieldByName(kSetPriorGatheringNameField).setAsString(name);
    ds->FieldByName(kSetPriorGatheringCompanyField).setAsString(TempDataSet.Fields(0).AsString());
    // Without currencies the box is hidden: an account keeps the currency it
    // has, a new one is in RMB.
    KzField &currency = ds->FieldByName(QStringLiteral("CurrencyFormat"));
    // With currencies in use and "USD" in the box, "USD" is stored. With them off, an account in
    // "USD" keeps it and an empty field becomes "RMB".
    if (usesCurrencies() && !Edit_CurrencyFormat->currentText().isEmpty())
        currency.setAsString(Edit_CurrencyFormat->currentText());
    else if (currency.AsString().isEmpty())
        currency.setAsString(QStringLiteral("RMB"));
    // Lengths are checked after the last field is set and before anything goes to the module.
    checkTextLengths();
    Module->SaveAccount(m_before);
}

void TSetPriorGatheringForm::CancelAction()
{
    TFastLookupForm::CloseSelf();
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowPriorGatheringEditor(TPriorGatheringManagerDMForm &Module, TPriorGatheringType Kind)
{
    // Kind, module and data set are set before exec(), because FormShow() reads the state of the
    // row and the handlers depend on the kind.
    TSetPriorGatheringForm *form = CreateForm<TSetPriorGatheringForm>();
    form->CurrentType = Kind;
    form->Module = &Module;
    form->DataSource1->setDataSet(&Module.MainDataSet);
    form->exec();
    // The data set belongs to the module and the form is deleted later, so the link is cut first;
    // until then the form no longer follows the module's data.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
