/*
 * Lets the user pick a country, province and city from linked lists and writes the chosen texts
 * into the caller's fields. The lists are read one after another through the shared LookupDataSet:
 * GetLookupdata loads the wanted rows, and FillFromLookupList copies them into a box before the
 * next load. Each item carries its Lookup_ID, which selects the rows of the level below. The
 * caller's fields must be set before the dialog is shown, because FormShow fills the lists and
 * decides from them which controls are visible.
 */
#include "client/widgets/Select_City.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/SetSelect_City.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"

namespace {

// Province and city may be null, so OKClick can pass all three fields without testing them.
void writeCityPart(KzField *field, const QString &text)
{
    if (field)
        field->setAsString(text);
}

// An empty text stands for no choice; FillChildren and the button handlers test for it before
// going a level down.
QString chosenId(const TKzComboBox *box)
{
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

} // namespace

// The signal goes out before the base class opens the list, so a directly called handler can still
// fill it in time.
void TKzPopupComboBox::showPopup()
{
    Q_EMIT aboutToPopup();
    TKzComboBox::showPopup();
}

// Builds and connects the controls. The Field_ pointers are still null at this point, so the
// InitUI call at the end hides the city row; FormShow calls it again once they are set.
TSelect_CityForm::TSelect_CityForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_CityForm"));
    Label_Country = new QLabel(this);
    Label_Province = new QLabel(this);
    Label_City = new QLabel(this);
    Edit_Country = new TKzComboBox(this);
    Edit_Province = new TKzComboBox(this);
    Edit_City = new TKzPopupComboBox(this);
    Edit_Country->setObjectName(QStringLiteral("Edit_Country"));
    Edit_Province->setObjectName(QStringLiteral("Edit_Province"));
    Edit_City->setObjectName(QStringLiteral("Edit_City"));
    // The cast gives the three entries one common type, which the braced list needs.
    for (TKzComboBox *box : {Edit_Country, Edit_Province, static_cast<TKzComboBox *>(Edit_City)})
        box->setMinimumWidth(180);
    Button_Province = new QPushButton(QStringLiteral("..."), this);
    Button_City = new QPushButton(QStringLiteral("..."), this);
    Button_Province->setObjectName(QStringLiteral("Button_Province"));
    Button_City->setObjectName(QStringLiteral("Button_City"));
    for (QPushButton *b : {Button_Province, Button_City})
        b->setFixedWidth(28);
    Button_OK = new QPushButton(this);
    Button_Cancel = new QPushButton(this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_OK->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(Label_Country, 0, 0);
    fields->addWidget(Edit_Country, 0, 1);
    fields->addWidget(Label_Province, 1, 0);
    fields->addWidget(Edit_Province, 1, 1);
    fields->addWidget(Button_Province, 1, 2);
    fields->addWidget(Label_City, 2, 0);
    fields->addWidget(Edit_City, 2, 1);
    fields->addWidget(Button_City, 2, 2);
    // Keeps the width of the "..." column even when both buttons are hidden.
    fields->setColumnMinimumWidth(2, 28);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button_OK);
    buttons->addWidget(Button_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    kzConnectCommand(Edit_Country, &QComboBox::currentIndexChanged, this, [this] { CountryChange(); });
    kzConnectCommand(Edit_Province, &QComboBox::currentIndexChanged, this, [this] { ProvinceChange(); });
    // InitData does not fill the cities, so they are loaded when the list is first opened. A list
    // that already has items is left alone.
    kzConnectCommand(Edit_City, &TKzPopupComboBox::aboutToPopup, this, [this] {
        if (Edit_City->count() == 0)
            ProvinceChange();
    });
    kzConnectCommand(Button_Province, &QPushButton::clicked, this, [this] { ProvinceButtonClick(); });
    kzConnectCommand(Button_City, &QPushButton::clicked, this, [this] { CityButtonClick(); });
    kzConnectCommand(Button_OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    InitUI();
}

// A province field named "State" has its rows in the list "State_1". Without a field the name is
// empty.
QString TSelect_CityForm::ProvinceListName() const
{
    return Field_Province ? Field_Province->FieldName() + QStringLiteral("_1") : QString();
}

QString TSelect_CityForm::CityListName() const
{
    return Field_City ? Field_City->FieldName() + QStringLiteral("_1") : QString();
}

void TSelect_CityForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    kzRunCommand([this] {
        // ApplyRight has to follow InitUI: InitUI shows the city button whenever there is a city
        // field, and ApplyRight then hides it from users without the right.
        InitUI();
        InitData();
        ApplyRight();
    });
    // The texts and the hidden city row change the size the dialog opens with.
    if (layout())
        layout()->activate();
}

void TSelect_CityForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Select_CityForm_Caption")));
    Label_Country->setText(kzUiText(QStringLiteral("Select_CityForm_Country")));
    Label_Province->setText(kzUiText(QStringLiteral("Select_CityForm_Province")));
    Label_City->setText(kzUiText(QStringLiteral("Select_CityForm_City")));
    Button_OK->setText(kzUiText(QStringLiteral("Select_CityForm_OK")));
    Button_Cancel->setText(kzUiText(QStringLiteral("Select_CityForm_Cancel")));
    const bool withCity = Field_City != nullptr;
    Label_City->setVisible(withCity);
    Edit_City->setVisible(withCity);
    Button_City->setVisible(withCity);
}

// Copies the rows that GetLookupdata has just loaded, so that call must come first. If the data
// set is not active the box ends up empty.
void TSelect_CityForm::FillFromLookupList(TKzComboBox *box, const QString &current)
{
    // Filled without the box's change reaction: the caller decides what
    // follows from the new list.
    const QSignalBlocker blocker(box);
    box->clear();
    KzDataSet &list = DM_ClientForm->LookupDataSet;
    if (list.Active()) {
        list.DisableControls();
        // The loop moves the cursor of a data set that others use too, so its position is
        // remembered and put back, with the bound controls switched off meanwhile.
        const int keep = list.RecNo();
        for (list.First(); !list.Eof(); list.Next())
            box->addItem(list.FieldByName(QStringLiteral("FieldValue")).AsString(),
                         list.FieldByName(QStringLiteral("Lookup_ID")).AsString());
        if (keep > 0)
            list.setRecNo(keep);
        list.EnableControls();
    }
    // Qt selects the first item added to an empty box, so the index is set explicitly. An empty or
    // unknown text gives -1, no selection, instead of the first row.
    box->setCurrentIndex(current.isEmpty() ? -1 : box->findText(current, Qt::MatchExactly));
}

// Without a country field nothing is loaded and the lists stay as they are.
void TSelect_CityForm::InitData()
{
    TSetForm::InitData();
    if (!Field_Country)
        return;
    DM_ClientForm->GetLookupdata(Field_Country->FieldName());
    FillFromLookupList(Edit_Country, Field_Country->AsString());
    // Called by hand because the country box was filled with its signals blocked, so its change
    // did not trigger the provinces.
    CountryChange();
}

// Loads the children of one parent. For a country with Lookup_ID "7", the province list is fetched
// for "7" and the item matching the field's stored text is selected, not the one the box showed
// before.
void TSelect_CityForm::FillChildren(TKzComboBox *box, const QString &listName, const QString &parentId, KzField *field)
{
    if (parentId.isEmpty()) {
        // Nothing chosen above: no level below ("%Entry%" with an empty
        // value would list every row).
        const QSignalBlocker blocker(box);
        box->clear();
        return;
    }
    DM_ClientForm->GetLookupdata(listName, parentId);
    FillFromLookupList(box, field ? field->AsString() : QString());
}

// The provinces are refilled with signals blocked, so ProvinceChange does not follow from here.
void TSelect_CityForm::CountryChange()
{
    if (!Field_Province)
        return;
    FillChildren(Edit_Province, ProvinceListName(), chosenId(Edit_Country), Field_Province);
}

void TSelect_CityForm::ProvinceChange()
{
    if (!Field_City)
        return;
    FillChildren(Edit_City, CityListName(), chosenId(Edit_Province), Field_City);
}

// Editing the lists needs the system right to insert base data; both buttons depend on that same
// right, and the city button also on a city field.
void TSelect_CityForm::ApplyRight()
{
    TSetForm::ApplyRight();
    const bool canMaintain = DM_ClientForm->CheckRight(QStringLiteral("rcBaseData"), rtSystem, roInsert);
    Button_Province->setVisible(canMaintain);
    Button_City->setVisible(canMaintain && Field_City != nullptr);
}

// Runs the list editor for one level and waits until it closes. The list name and parent must be
// set before exec(). The box is not refilled here; the callers do that afterwards.
void TSelect_CityForm::EditLevel(KzField *field, const QString &listName, const QString &parentId,
                                 const QString &parentText, const QString &levelLabel)
{
    TSetSelect_CityForm *form = CreateForm<TSetSelect_CityForm>(this);
    form->setLookupField(field);
    form->setLookupFieldName(listName);
    form->parentid = parentId;
    form->setWindowTitle(kzFormatS(kzUiText(QStringLiteral("Select_CityForm_SetInfo")), {parentText, levelLabel}));
    form->exec();
    delete form;
}

// Does nothing until a country is chosen, since the provinces are kept under its Lookup_ID.
void TSelect_CityForm::ProvinceButtonClick()
{
    const QString countryId = chosenId(Edit_Country);
    if (!Field_Province || countryId.isEmpty())
        return;
    EditLevel(Field_Province, ProvinceListName(), countryId, Edit_Country->currentText(), Label_Province->text());
    // The editor may have added, changed or deleted provinces, so the list is loaded again.
    CountryChange();
}

void TSelect_CityForm::CityButtonClick()
{
    const QString provinceId = chosenId(Edit_Province);
    if (!Field_City || provinceId.isEmpty())
        return;
    EditLevel(Field_City, CityListName(), provinceId, Edit_Province->currentText(), Label_City->text());
    ProvinceChange();
}

// Writes the texts shown, not the Lookup_IDs. The row is not posted here; it stays in insert or
// edit state for the caller to save or cancel.
void TSelect_CityForm::OKClick()
{
    if (Field_Country) {
        KzDataSet *target = Field_Country->DataSet();
        // A row already being inserted or edited is left in that state. Just the country's data
        // set is checked, so the province and city fields are expected to belong to the same one.
        if (target->State() != KzDataSetState::Insert && target->State() != KzDataSetState::Edit)
            target->Edit();
        writeCityPart(Field_Country, Edit_Country->currentText());
        writeCityPart(Field_Province, Edit_Province->currentText());
        writeCityPart(Field_City, Edit_City->currentText());
    }
    accept();
}

void SelectCountry_City(KzField *Country, KzField *Province, KzField *City, QWidget *owner)
{
    TSelect_CityForm *form = CreateForm<TSelect_CityForm>(owner);
    // Set between creation and exec(), because FormShow reads all three when the dialog opens.
    form->Field_Country = Country;
    form->Field_Province = Province;
    form->Field_City = City;
    form->exec();
    delete form;
}
