#include "client/customers/Select_Contact.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/Select_ContactDM.h"
#include "client/customers/Select_Customer.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

TSelect_ContactForm::TSelect_ContactForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_ContactForm"));
    Label_Customer = new TKzLabel(this);
    Label_Contact = new TKzLabel(this);
    BE_Customer = new TKzButtonEdit(this);
    BE_Customer->setObjectName(QStringLiteral("BE_Customer"));
    BE_Customer->setReadOnly(true);
    BE_Customer->setMinimumWidth(240);
    Combo_Contact = new TKzComboBox(this);
    Combo_Contact->setObjectName(QStringLiteral("Combo_Contact"));
    KzButton1 = new QPushButton(this);
    KzButton2 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton1->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Label_Customer, 0, 0);
    grid->addWidget(BE_Customer, 0, 1);
    grid->addWidget(Label_Contact, 1, 0);
    grid->addWidget(Combo_Contact, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    kzConnectCommand(BE_Customer, &TKzButtonEdit::ButtonClick, this, [this] { CustomerButtonClick(); });
    connect(Combo_Contact, &QComboBox::textActivated, this,
            [this](const QString &text) { kzRunCommand([this, text] { ContactChange(text); }); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(420, 150);
    InitUI();
}

void TSelect_ContactForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Select_ContactForm_Caption")));
    Label_Customer->setText(kzUiText(QStringLiteral("Select_ContactForm_Customer")));
    Label_Contact->setText(kzUiText(QStringLiteral("Select_ContactForm_Contact")));
    KzButton1->setText(kzUiText(QStringLiteral("Select_ContactForm_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("Select_ContactForm_Button2")));
}

TSelect_ContactDMForm *TSelect_ContactForm::DM() const
{
    return TSelect_ContactDMForm::Instance();
}

void TSelect_ContactForm::ShowCustomer(const QString &AName, const QString &ACust_ID)
{
    BE_Customer->setText(AName);
    QStringList names;
    DM()->FillContactList(ACust_ID, names);
    const QSignalBlocker blocker(Combo_Contact);
    Combo_Contact->clear();
    Combo_Contact->addItems(names);
    Combo_Contact->setCurrentIndex(-1);
}

void TSelect_ContactForm::setCust_ID(KzField *field)
{
    FCust_ID = field;
    if (!field || FCust_Name)
        return;
    const QString id = field->AsString();
    ShowCustomer(DM()->GetCustName(id), id);
}

void TSelect_ContactForm::setCust_Name(KzField *field)
{
    FCust_Name = field;
    if (!field || FCust_ID)
        return;
    const QString name = field->AsString();
    ShowCustomer(name, DM()->GetCustID(name));
}

void TSelect_ContactForm::CustomerButtonClick()
{
    std::unique_ptr<TSelect_CustomerForm> picker(CreateForm<TSelect_CustomerForm>(this));
    picker->setCust_ID(FCust_ID);
    picker->setCust_Name(FCust_Name);
    kzRunCustomerDialog(picker.get());
    if (!picker->SelectedCust_ID.isEmpty())
        ShowCustomer(picker->SelectedCust_Name, picker->SelectedCust_ID);
}

void TSelect_ContactForm::ContactChange(const QString &AContact_Name)
{
    KzDataSet &contacts = DM()->ContactDataSet;
    if (!contacts.Active() || !LocateRecord(QStringLiteral("Contact_Name"), AContact_Name, kzMatchEqual, contacts))
        throw KzError(kzFormatS(kzUiText(QStringLiteral("Select_ContactForm_NotFound")), {AContact_Name}));
    kzWriteCallerField(FContact_Name, contacts.FieldByName(QStringLiteral("Contact_Name")).AsString());
    kzWriteCallerField(FContact_ID, contacts.FieldByName(QStringLiteral("Contact_ID")).AsString());
}

void TSelect_ContactForm::OKClick()
{
    Selected = true;
    accept();
}

void TSelect_ContactForm::CancelAction()
{
    TSetForm::CancelAction();
    if (Selected)
        return;
    kzClearCallerField(FContact_ID);
    kzClearCallerField(FContact_Name);
}
