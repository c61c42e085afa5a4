/*
 * Builds two picker dialogs whose object names, text keys and, for the list, query come from a row
 * of C strings; a kind adds the pure virtual steps. In the list picker the first load and each
 * search go through LoadList into ClientDataSet1, which the grid shows by way of DataSource1, and
 * currentRow reads the choice. In the contact picker the dataset behind Contacts() must be filled
 * before ShowContacts lists its names, because a pick reaches ContactChange, which looks the name
 * up there and writes the caller's fields.
 */
#include "client/widgets/KzSelectDialogs.h"

#include <QPushButton>
#include <QSignalBlocker>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzCallerFields.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// Converts byte by byte, so the strings of a names row must stay within Latin-1: a Chinese text in
// UTF-8 would turn into several wrong characters. Shown texts therefore come from kzUiText, by
// key.
QString selectText(const char *text)
{
    return QString::fromLatin1(text);
}

QPushButton *selectButton(QWidget *owner, const QString &name)
{
    auto *button = new QPushButton(owner);
    button->setObjectName(name);
    return button;
}

} // namespace

// ---------------------------------------------------------------- list picker

KzSelectListForm::KzSelectListForm(const KzSelectListNames &names, QWidget *AOwner) : TSetForm(AOwner), m_names(names)
{
    // m_names copies the pointers, not the characters. The strings must outlive the form, since
    // searches and the locate methods read them long after construction.
    setObjectName(selectText(m_names.formName));
    ClientDataSet1.setName(QStringLiteral("ClientDataSet1"));
    DataSource1 = new KzDataSource(&ClientDataSet1, this);

    SearchBox = new TKzEdit(this);
    SearchBox->setObjectName(selectText(m_names.searchBoxName));
    SearchButton = selectButton(this, selectText(m_names.searchButtonName));
    // A push button in a QDialog is auto-default, and Enter in a line edit clicks such a button.
    // The flag is off on all three buttons, or Enter in SearchBox would also press one of them.
    SearchButton->setAutoDefault(false);
    KzGrid1 = new TKzGrid(this);
    KzGrid1->setObjectName(QStringLiteral("KzGrid1"));
    KzGrid1->setNavigatorVisible(false);
    KzGrid1->setNewItemRowVisible(false);
    KzGrid1->addColumn(selectText(m_names.nameField)).readOnly = true;
    KzGrid1->setColumnWidth(columnName(), 300);
    KzGrid1->setCellSelect(false);
    KzGrid1->setMinimumSize(340, 320);
    KzGrid1->setDataSource(DataSource1);
    KzButton1 = selectButton(this, QStringLiteral("KzButton1"));
    KzButton2 = selectButton(this, QStringLiteral("KzButton2"));
    KzButton1->setAutoDefault(false);
    KzButton2->setAutoDefault(false);

    using namespace KzLayouting;
    Column{
        Row{stretch(SearchBox, 1), SearchButton},
        stretch(KzGrid1, 1),
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .attachTo(this);

    // Enter in the search box searches; it never confirms the dialog.
    kzConnectCommand(SearchBox, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
    kzConnectCommand(SearchButton, &QPushButton::clicked, this, [this] { SearchClick(); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(KzGrid1, &TKzGrid::doubleClicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(380, 460);
    // A virtual call from a constructor reaches this class's version, not a kind's override, and
    // the same holds for InitData below. Both use the grid and its column, so they come after
    // those are made.
    InitUI();
    kzRunCommand([this] { InitData(); });
    if (m_names.focusSearch)
        SearchBox->setFocus();
}

// The grid's name for its one column: a name field "Abc_Name" gives "Column_Abc_Name". Width,
// caption and sorting address the column by it, so it must agree with the name addColumn gives.
QString KzSelectListForm::columnName() const
{
    return QStringLiteral("Column_") + selectText(m_names.nameField);
}

void KzSelectListForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(selectText(m_names.captionKey)));
    KzGrid1->setColumnCaption(columnName(), kzUiText(selectText(m_names.nameCaptionKey)));
    SearchButton->setText(kzUiText(selectText(m_names.searchKey)));
    KzButton1->setText(kzUiText(selectText(m_names.okKey)));
    KzButton2->setText(kzUiText(selectText(m_names.cancelKey)));
}

void KzSelectListForm::InitData()
{
    TSetForm::InitData();
    LoadList(QString());
}

// Replaces the whole list. With the name field "Abc_Name" and the text "north", params holds
// "%Abc_Name%" and values holds "north"; with an empty text both stay empty and no name condition
// is passed.
void KzSelectListForm::LoadList(const QString &searchText)
{
    QVariantList params;
    QVariantList values;
    if (!searchText.isEmpty()) {
        params << QStringLiteral("%") + selectText(m_names.nameField) + QStringLiteral("%");
        values << searchText;
    }
    // The three values stand in the same order as the three names in the string before them. The
    // two IDs go in as quoted literals, SelectNum as it is.
    ClientDataSet1.setData(DM_DataAccessForm->GetData(
        selectText(m_names.listQuery), params, values, QStringLiteral("&User_ID,&Right_Module_ID,&num"),
        {TDM_ClientForm::QuotedLiteral(DM_ClientForm->User_ID()),
         TDM_ClientForm::QuotedLiteral(DM_ClientForm->Right_Module_ID()), DM_ClientForm->SystemOptions()->SelectNum}));
    KzGrid1->setSorting({{columnName(), true}});
    // Each load ends on the first row; the row that was current before a search is not looked up
    // again.
    ClientDataSet1.First();
}

void KzSelectListForm::SearchClick()
{
    // The text is passed untrimmed, so a single blank counts as a search and not as an empty box.
    LoadList(SearchBox->text());
}

// Searches just the rows now loaded: a party cut off by SelectNum or by the current search text is
// not found.
void KzSelectListForm::locateByID(const KzField *field)
{
    if (field && ClientDataSet1.Active() && !field->IsNull())
        ClientDataSet1.Locate(selectText(m_names.idField), field->AsString());
}

void KzSelectListForm::locateByName(const KzField *field)
{
    if (field && ClientDataSet1.Active() && !field->IsNull())
        LocateRecord(selectText(m_names.nameField), field->AsString(), kzMatchEqual, ClientDataSet1);
}

// Writes *id and *name only when it returns true, so a caller must test the result before using
// them. Both pointers must be valid.
bool KzSelectListForm::currentRow(QString *id, QString *name) const
{
    if (!ClientDataSet1.Active() || ClientDataSet1.IsEmpty())
        return false;
    *id = ClientDataSet1.FieldByName(selectText(m_names.idField)).AsString();
    *name = ClientDataSet1.FieldByName(selectText(m_names.nameField)).AsString();
    return true;
}

// ---------------------------------------------------------------- contact picker

KzSelectContactForm::KzSelectContactForm(const KzSelectContactNames &names, QWidget *AOwner)
    : TSetForm(AOwner), m_names(names)
{
    setObjectName(selectText(m_names.formName));
    PartyLabel = new TKzLabel(this);
    ContactLabel = new TKzLabel(this);
    PartyBox = new TKzButtonEdit(this);
    PartyBox->setObjectName(selectText(m_names.partyBoxName));
    PartyBox->setReadOnly(true);
    PartyBox->setMinimumWidth(240);
    ContactBox = new TKzComboBox(this);
    ContactBox->setObjectName(selectText(m_names.contactBoxName));
    KzButton1 = selectButton(this, QStringLiteral("KzButton1"));
    KzButton2 = selectButton(this, QStringLiteral("KzButton2"));
    // There is no search box here, so Enter may confirm: OK is the default button.
    KzButton1->setDefault(true);

    using namespace KzLayouting;
    Column{
        Grid{Field(PartyLabel, PartyBox), br, Field(ContactLabel, ContactBox)},
        Stretch{},
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .attachTo(this);

    kzConnectCommand(PartyBox, &TKzButtonEdit::ButtonClick, this, [this] { PartyButtonClick(); });
    // textActivated comes from a user's pick and not from setCurrentIndex, so filling the box by
    // code never runs ContactChange through this connection.
    connect(ContactBox, &QComboBox::textActivated, this,
            [this](const QString &text) { kzRunCommand([this, text] { ContactChange(text); }); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);

    resize(420, 150);
    InitUI();
}

void KzSelectContactForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(selectText(m_names.captionKey)));
    PartyLabel->setText(kzUiText(selectText(m_names.partyLabelKey)));
    ContactLabel->setText(kzUiText(selectText(m_names.contactLabelKey)));
    KzButton1->setText(kzUiText(selectText(m_names.okKey)));
    KzButton2->setText(kzUiText(selectText(m_names.cancelKey)));
}

void KzSelectContactForm::ShowContacts(const QStringList &names)
{
    {
        // Clearing and refilling changes the current item several times; listeners must not take
        // these steps for choices.
        const QSignalBlocker blocker(ContactBox);
        ContactBox->clear();
        ContactBox->addItems(names);
        // QComboBox makes the first item current when an empty box is filled. Without this line a
        // contact would look chosen although nothing was written to the caller's fields.
        ContactBox->setCurrentIndex(-1);
    }
    // The one contact there is is the choice: shown and taken as a pick of
    // it would, not left in an empty box behind a one-line list.
    if (names.size() == 1) {
        ContactBox->setCurrentIndex(0);
        // Called by hand because setCurrentIndex sends no textActivated. The contacts must already
        // be loaded, or the lookup throws. With no name or several, nothing is written here.
        kzRunCommand([this, name = names.first()] { ContactChange(name); });
    }
}

// The name is the only search key, so two contacts of the same name cannot be told apart.
void KzSelectContactForm::ContactChange(const QString &AContact_Name)
{
    KzDataSet *contacts = Contacts();
    // Missing, closed and unmatched contacts end in the same error, thrown before either field is
    // written. A successful LocateRecord leaves the dataset on the contact's row, from which both
    // values below are read.
    if (!contacts || !contacts->Active()
        || !LocateRecord(QStringLiteral("Contact_Name"), AContact_Name, kzMatchEqual, *contacts))
        throw KzError(kzFormatS(kzUiText(QStringLiteral("Select_ContactForm_NotFound")), {AContact_Name}));
    kzWriteCallerField(FContact_Name, contacts->FieldByName(QStringLiteral("Contact_Name")).AsString());
    kzWriteCallerField(FContact_ID, contacts->FieldByName(QStringLiteral("Contact_ID")).AsString());
}
