#include "client/customers/Select_Customer.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

TSelect_CustomerForm::TSelect_CustomerForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_CustomerForm"));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new KzDataSource(&ClientDataSet1, this);

    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    Button_Search = new QPushButton(this);
    Button_Search->setObjectName(QStringLiteral("Button_Search"));
    Button_Search->setAutoDefault(false);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->addColumn(QStringLiteral("Cust_Name")).readOnly = true;
    KzGrid1->setColumnWidth(QStringLiteral("Column_Cust_Name"), 300);
    KzGrid1->setCellSelect(false);
    KzGrid1->setMinimumSize(340, 320);
    KzGrid1->setDataSource(DataSource1);
    KzButton1 = new QPushButton(this);
    KzButton2 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton1->setAutoDefault(false);
    KzButton2->setAutoDefault(false);

    auto *search = new QHBoxLayout;
    search->addWidget(Edit_Search, 1);
    search->addWidget(Button_Search);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(KzGrid1, 1);
    layout->addLayout(buttons);

    // Enter in the search box searches; it never confirms the dialog.
    kzConnectCommand(Edit_Search, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    kzConnectCommand(Button_Search, &QPushButton::clicked, this, [this] { SearchClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(380, 460);
    InitUI();
    kzRunCommand([this] { InitData(); });
}

void TSelect_CustomerForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Select_Customer_Caption")));
    KzGrid1->setColumnCaption(QStringLiteral("Column_Cust_Name"), kzUiText(QStringLiteral("CustomerForm_Cust_Name")));
    KzButton1->setText(kzUiText(QStringLiteral("Select_Customer_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("Select_Customer_Button2")));
    Button_Search->setText(kzUiText(QStringLiteral("Select_Customer_Search")));
}

void TSelect_CustomerForm::InitData()
{
    TSetForm::InitData();
    LoadList(QString());
}

void TSelect_CustomerForm::LoadList(const QString &searchText)
{
    QVariantList params;
    QVariantList values;
    if (!searchText.isEmpty()) {
        params << QStringLiteral("%Cust_Name%");
        values << searchText;
    }
    ClientDataSet1.setData(DM_DataAccessForm->GetData(QStringLiteral("Select_ContactDM_GetCustList"), params, values,
                                                      QStringLiteral("&User_ID,&Right_Module_ID,&num"),
                                                      {TDM_ClientForm::QuotedLiteral(DM_ClientForm->User_ID()),
                                                       TDM_ClientForm::QuotedLiteral(DM_ClientForm->Right_Module_ID()),
                                                       DM_ClientForm->SystemOptions()->SelectNum}));
    KzGrid1->setSorting({{QStringLiteral("Column_Cust_Name"), true}});
    ClientDataSet1.First();
}

void TSelect_CustomerForm::setCust_ID(KzField *field)
{
    FCust_ID = field;
    if (field && ClientDataSet1.Active() && !field->IsNull())
        ClientDataSet1.Locate(QStringLiteral("Cust_ID"), field->AsString());
}

void TSelect_CustomerForm::setCust_Name(KzField *field)
{
    FCust_Name = field;
    if (field && ClientDataSet1.Active() && !field->IsNull())
        LocateRecord(QStringLiteral("Cust_Name"), field->AsString(), kzMatchEqual, ClientDataSet1);
}

void TSelect_CustomerForm::SearchClick()
{
    LoadList(Edit_Search->text());
}

void TSelect_CustomerForm::OKClick()
{
    if (ClientDataSet1.Active() && !ClientDataSet1.IsEmpty()) {
        const QString id = ClientDataSet1.FieldByName(QStringLiteral("Cust_ID")).AsString();
        const QString name = ClientDataSet1.FieldByName(QStringLiteral("Cust_Name")).AsString();
        kzWriteCallerField(FCust_ID, id);
        kzWriteCallerField(FCust_Name, name);
        SelectedCust_ID = id;
        SelectedCust_Name = name;
    }
    accept();
}
