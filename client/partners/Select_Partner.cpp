#include "client/partners/Select_Partner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzCallerFields.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/partners/Select_PartnerContactDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

QString latin(const char *text)
{
    return QString::fromLatin1(text);
}

QString keyOf(const char *prefix, const char *item)
{
    return latin(prefix) + QLatin1Char('_') + latin(item);
}

QString fieldText(const KzDataSet &dataSet, const char *field)
{
    return dataSet.FieldByName(latin(field)).AsString();
}

} // namespace

const KzPartnerPickerKind &kzPartnerPickerKind(KzPartnerKind kind)
{
    static const KzPartnerPickerKind provide{KzPartnerKind::Provide,
                                             "Select_ProvideForm",
                                             "Select_Provide",
                                             "Provide_ID",
                                             "Provide_Name",
                                             "ProvideManagerForm_Provide_Name",
                                             "Select_Provide_GetProvideList",
                                             "Select_ProvideContactForm",
                                             "Select_ProvideContactForm",
                                             "Select_ProvideContactForm_Provide"};
    static const KzPartnerPickerKind channel{KzPartnerKind::Channel,
                                             "Select_ChannelForm",
                                             "Select_Channel",
                                             "Channel_ID",
                                             "Channel_Name",
                                             "ChannelManagerForm_Channel_Name",
                                             "Select_Channel_GetChannelList",
                                             "Select_ChannelContactForm",
                                             "Select_ChannelContactForm",
                                             "Select_ChannelContactForm_Channel"};
    return kind == KzPartnerKind::Provide ? provide : channel;
}

// ---------------------------------------------------------------- list picker

KzPartnerListPicker::KzPartnerListPicker(KzPartnerKind kind, QWidget *AOwner)
    : TSetForm(AOwner), m_kind(kzPartnerPickerKind(kind))
{
    setObjectName(latin(m_kind.listFormName));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new KzDataSource(&ClientDataSet1, this);

    KzEdit1 = new TKzEdit(this);
    KzEdit1->setObjectName(QStringLiteral("KzEdit1"));
    KzButton3 = new QPushButton(this);
    KzButton3->setObjectName(QStringLiteral("KzButton3"));
    KzButton3->setAutoDefault(false);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->addColumn(latin(m_kind.nameField)).readOnly = true;
    KzGrid1->setColumnWidth(columnName(), 300);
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
    search->addWidget(KzEdit1, 1);
    search->addWidget(KzButton3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(KzGrid1, 1);
    layout->addLayout(buttons);

    // Enter in the search box searches; it never confirms the dialog.
    kzConnectCommand(KzEdit1, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { SearchClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(380, 460);
    InitUI();
    kzRunCommand([this] { InitData(); });
    KzEdit1->setFocus();
}

QString KzPartnerListPicker::columnName() const
{
    return QStringLiteral("Column_") + latin(m_kind.nameField);
}

void KzPartnerListPicker::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(keyOf(m_kind.listKeyPrefix, "Caption")));
    KzGrid1->setColumnCaption(columnName(), kzUiText(latin(m_kind.nameCaptionKey)));
    KzButton3->setText(kzUiText(keyOf(m_kind.listKeyPrefix, "Search")));
    KzButton1->setText(kzUiText(keyOf(m_kind.listKeyPrefix, "Button1")));
    KzButton2->setText(kzUiText(keyOf(m_kind.listKeyPrefix, "Button2")));
}

void KzPartnerListPicker::InitData()
{
    TSetForm::InitData();
    LoadList(QString());
}

void KzPartnerListPicker::LoadList(const QString &searchText)
{
    QVariantList params;
    QVariantList values;
    if (!searchText.isEmpty()) {
        params << QStringLiteral("%") + latin(m_kind.nameField) + QStringLiteral("%");
        values << searchText;
    }
    ClientDataSet1.setData(DM_DataAccessForm->GetData(
        latin(m_kind.listQuery), params, values, QStringLiteral("&User_ID,&Right_Module_ID,&num"),
        {TDM_ClientForm::QuotedLiteral(DM_ClientForm->User_ID()),
         TDM_ClientForm::QuotedLiteral(DM_ClientForm->Right_Module_ID()), DM_ClientForm->SystemOptions()->SelectNum}));
    KzGrid1->setSorting({{columnName(), true}});
    ClientDataSet1.First();
}

void KzPartnerListPicker::setParty_ID(KzField *field)
{
    if (field == FParty_ID)
        return;
    FParty_ID = field;
    if (field && ClientDataSet1.Active() && !field->IsNull())
        ClientDataSet1.Locate(latin(m_kind.idField), field->AsString());
}

void KzPartnerListPicker::setParty_Name(KzField *field)
{
    if (field == FParty_Name)
        return;
    FParty_Name = field;
    if (field && ClientDataSet1.Active() && !field->IsNull())
        LocateRecord(latin(m_kind.nameField), field->AsString(), kzMatchEqual, ClientDataSet1);
}

void KzPartnerListPicker::SearchClick()
{
    LoadList(KzEdit1->text());
}

void KzPartnerListPicker::OKClick()
{
    // An empty list writes empty texts: the user confirmed that no party
    // applies.
    KzPartyChoice row;
    if (ClientDataSet1.Active() && !ClientDataSet1.IsEmpty())
        row = {fieldText(ClientDataSet1, m_kind.idField), fieldText(ClientDataSet1, m_kind.nameField)};
    kzWriteCallerField(FParty_ID, row.ID);
    kzWriteCallerField(FParty_Name, row.Name);
    Selected = row;
    accept();
}

// ---------------------------------------------------------------- contact picker

KzPartnerContactPicker::KzPartnerContactPicker(KzPartnerKind kind, QWidget *AOwner)
    : TSetForm(AOwner), m_kind(kzPartnerPickerKind(kind))
{
    setObjectName(latin(m_kind.contactFormName));
    Label_Party = new TKzLabel(this);
    Label_Contact = new TKzLabel(this);
    KzButtonEdit1 = new TKzButtonEdit(this);
    KzButtonEdit1->setObjectName(QStringLiteral("KzButtonEdit1"));
    KzButtonEdit1->setReadOnly(true);
    KzButtonEdit1->setMinimumWidth(240);
    KzComboBox1 = new TKzComboBox(this);
    KzComboBox1->setObjectName(QStringLiteral("KzComboBox1"));
    KzButton1 = new QPushButton(this);
    KzButton2 = new QPushButton(this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton1->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(Label_Party, 0, 0);
    grid->addWidget(KzButtonEdit1, 0, 1);
    grid->addWidget(Label_Contact, 1, 0);
    grid->addWidget(KzComboBox1, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    kzConnectCommand(KzButtonEdit1, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
    connect(KzComboBox1, &QComboBox::textActivated, this,
            [this](const QString &text) { kzRunCommand([this, text] { ContactChange(text); }); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(420, 150);
    InitUI();
}

void KzPartnerContactPicker::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(keyOf(m_kind.contactKeyPrefix, "Caption")));
    Label_Party->setText(kzUiText(latin(m_kind.partyLabelKey)));
    Label_Contact->setText(kzUiText(keyOf(m_kind.contactKeyPrefix, "Contact")));
    KzButton1->setText(kzUiText(keyOf(m_kind.contactKeyPrefix, "Button1")));
    KzButton2->setText(kzUiText(keyOf(m_kind.contactKeyPrefix, "Button2")));
}

void KzPartnerContactPicker::setRequest(const KzPartyContactRequest &request)
{
    setParty_ID(request.Party_ID);
    setParty_Name(request.Party_Name);
    setContact_Name(request.Contact_Name);
    setContact_ID(request.Contact_ID);
    if (!request.Party_ID && !request.Party_Name && !request.PartyName.isEmpty())
        FillContactListByName(request.PartyName);
}

void KzPartnerContactPicker::setParty_ID(KzField *field)
{
    if (field == FParty_ID)
        return;
    FParty_ID = field;
    // Whichever party field comes first decides how the party is found.
    if (field && !FParty_Name)
        FillContactList(field->AsString());
}

void KzPartnerContactPicker::setParty_Name(KzField *field)
{
    if (field == FParty_Name)
        return;
    FParty_Name = field;
    if (field && !FParty_ID)
        FillContactListByName(field->AsString());
}

TSelect_PartyContactDMForm *KzPartnerContactPicker::DataModule() const
{
    if (m_kind.kind == KzPartnerKind::Provide)
        return TSelect_ProvideContactDMForm::Instance();
    return TSelect_ChannelContactDMForm::Instance();
}

void KzPartnerContactPicker::FillContactList(const QString &Party_ID)
{
    QStringList names;
    TSelect_PartyContactDMForm *dm = DataModule();
    if (!Party_ID.isEmpty() && dm) {
        dm->FillContactList(Party_ID, names);
        KzButtonEdit1->setText(dm->GetPartyName(Party_ID));
    } else {
        KzButtonEdit1->clear();
        if (dm)
            dm->ContactDataSet.Close();
    }
    ShowContacts(names);
}

void KzPartnerContactPicker::FillContactListByName(const QString &PartyName)
{
    // The first party of exactly that name: two parties may share one.
    TSelect_PartyContactDMForm *dm = DataModule();
    const QString id = dm && !PartyName.isEmpty() ? dm->GetPartyID(PartyName) : QString();
    QStringList names;
    if (!id.isEmpty())
        dm->FillContactList(id, names);
    else if (dm)
        dm->ContactDataSet.Close();
    KzButtonEdit1->setText(PartyName);
    ShowContacts(names);
}

void KzPartnerContactPicker::ShowContacts(const QStringList &names)
{
    const QSignalBlocker blocker(KzComboBox1);
    KzComboBox1->clear();
    KzComboBox1->addItems(names);
    KzComboBox1->setCurrentIndex(-1);
}

void KzPartnerContactPicker::PartyButtonClick()
{
    std::unique_ptr<KzPartnerListPicker> picker(CreateForm<KzPartnerListPicker>(m_kind.kind, this));
    picker->setParty_ID(FParty_ID);
    picker->setParty_Name(FParty_Name);
    picker->exec();
    if (!picker->Selected.ID.isEmpty())
        FillContactList(picker->Selected.ID);
    if (!picker->Selected.Name.isEmpty())
        KzButtonEdit1->setText(picker->Selected.Name);
}

void KzPartnerContactPicker::ContactChange(const QString &AContact_Name)
{
    TSelect_PartyContactDMForm *dm = DataModule();
    KzDataSet *contacts = dm ? &dm->ContactDataSet : nullptr;
    const bool found = contacts && contacts->Active() && !contacts->IsEmpty()
        && LocateRecordByFields({QStringLiteral("Contact_Name")}, {AContact_Name}, *contacts, kzMatchEqual);
    if (!found)
        throw KzError(kzFormatS(kzUiText(QStringLiteral("Select_ContactForm_NotFound")), {AContact_Name}));
    kzWriteCallerField(FContact_Name, fieldText(*contacts, "Contact_Name"));
    kzWriteCallerField(FContact_ID, fieldText(*contacts, "Contact_ID"));
}

void KzPartnerContactPicker::OKClick()
{
    if (KzComboBox1->currentText().isEmpty()) {
        reject();
        return;
    }
    m_chosen = true;
    accept();
}

void KzPartnerContactPicker::CancelAction()
{
    TSetForm::CancelAction();
    // What a choice wrote stays; only what names no party or no contact goes.
    if (KzButtonEdit1->text().isEmpty())
        kzClearCallerField(FContact_Name);
    if (KzComboBox1->currentText().isEmpty())
        kzClearCallerField(FContact_ID);
}

KzPartyContactChoice KzPartnerContactPicker::result() const
{
    return {m_chosen, KzButtonEdit1->text(), m_chosen ? KzComboBox1->currentText() : QString()};
}

// ---------------------------------------------------------------- shown modally

KzPartyChoice kzSelectParty(KzPartnerKind kind, KzField *ID, KzField *Name)
{
    std::unique_ptr<KzPartnerListPicker> picker(
        kind == KzPartnerKind::Provide ? static_cast<KzPartnerListPicker *>(CreateForm<TSelect_ProvideForm>())
                                       : CreateForm<TSelect_ChannelForm>());
    picker->setParty_ID(ID);
    picker->setParty_Name(Name);
    picker->exec();
    return picker->Selected;
}

KzPartyContactChoice kzSelectPartyContact(KzPartnerKind kind, const KzPartyContactRequest &request)
{
    std::unique_ptr<KzPartnerContactPicker> picker(
        kind == KzPartnerKind::Provide ? static_cast<KzPartnerContactPicker *>(CreateForm<TSelect_ProvideContactForm>())
                                       : CreateForm<TSelect_ChannelContactForm>());
    picker->setRequest(request);
    picker->exec();
    return picker->result();
}
