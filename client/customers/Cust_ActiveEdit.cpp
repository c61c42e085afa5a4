/*
 * Builds the dialog around one row of the caller's activity dataset and carries that row from
 * display to post. The constructor creates, places and binds the controls, while the caller sets
 * the dataset, the party's ID and the mode afterwards. Showing the form loads the reminder boxes
 * and puts the row into edit mode. OK then checks the input, derives the reminder fields and
 * posts, and closing cancels what is still pending. FActive_Type is the state shared by most
 * steps: it decides which date boxes are bound, how the first page is laid out and how the
 * customer is found.
 */
#include "client/customers/Cust_ActiveEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QHBoxLayout>
#include <QSignalBlocker>

#include <memory>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/customers/CustomerManagerDM.h"
#include "client/customers/Select_Customer.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzActivityColumns.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/types/KzWallClock.h"
#include "common/util/KzUtils.h"

// ---- the fixed lists

const QList<int> &Cust_ActiveLists::leadTimeMinutes()
{
    // The position of an entry matters as much as its value: it is the row in Combo_Reminder and
    // the number in the caption key. Entry 6 is 60 minutes and entry 19 is 1440, so inserting or
    // reordering values means renumbering the texts too.
    static const QList<int> minutes = {0,   5,   10,  15,  20,  30,   60,   120,  180,  240,  300,   360,  420,
                                       480, 540, 600, 660, 720, 1080, 1440, 2880, 4320, 5760, 10080, 20160};
    return minutes;
}

int Cust_ActiveLists::leadTimeIndex(int minutes)
{
    // Exact matches only, with no rounding to a neighbour: 60 gives 6, while 45 gives -1.
    return int(leadTimeMinutes().indexOf(minutes));
}

// ---- the dialog

namespace {

QString fieldKeyOf(const char *field)
{
    // The caption key of a box is built from its field name: "Cust_Active_Name" becomes
    // "CustomerForm_Cust_Active_Name".
    return QStringLiteral("CustomerForm_") + QLatin1String(field);
}

// The registered customer data module, when one exists.
TCustomerManagerDMForm *customerDataModule()
{
    if (!DM_ClientForm)
        return nullptr;
    // The cast also yields null when the registered module is of another class, so callers test
    // the result before using it.
    return qobject_cast<TCustomerManagerDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TCustomerManagerDMForm::RegistryName)));
}

} // namespace

// The order of the steps matters. The controls must exist before they are placed, and placeBaseTab
// must have made the labels and pairs before arrangeRightColumn lays them out. FActive_Type is
// still 0 here, so the dialog starts outside party mode until setActive_Type rearranges it.
TCust_ActiveEditForm::TCust_ActiveEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("Cust_ActiveEditForm"));
    setButtonKeys(QStringLiteral("Cust_ActiveEdit_Button1"), QStringLiteral("Cust_ActiveEdit_Button2"));

    QWidget *tabBase = addPage(QStringLiteral("TabBase"));
    QWidget *tabCustom = addPage(QStringLiteral("TabCustom"));

    // The object names of the lookup boxes are more than labels: LookupButtonClick reads them to
    // find the field. A renamed box that no longer matches the list in lookupKeyField would have a
    // button that does nothing.
    BE_Cust_Active_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("BE_Cust_Active_Name"));
    Combo_Contact_Name = kzNamed(new TKzDropDownComboBox, QStringLiteral("Combo_Contact_Name"));
    Combo_Contact_Name->setEditable(true);
    DBDateTime_Start = kzNamed(new TKzDBDateTimeEdit, QStringLiteral("DBDateTime_Start"));
    DBDateTime_End = kzNamed(new TKzDBDateTimeEdit, QStringLiteral("DBDateTime_End"));
    DBDate_Start = kzNamed(new TKzDBDateEdit, QStringLiteral("DBDate_Start"));
    DBDate_End = kzNamed(new TKzDBDateEdit, QStringLiteral("DBDate_End"));
    Combo_State = kzNamed(new TKzDBImageComboBox, QStringLiteral("Combo_State"));
    BE_Cust_Active_Location = kzNamed(new TKzDBButtonEdit, QStringLiteral("BE_Cust_Active_Location"));
    Combo_Color = kzNamed(new TKzDBImageComboBox, QStringLiteral("Combo_Color"));
    BE_Cust_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("BE_Cust_Name"));
    DBMemo_Cust_Active_Msg = kzNamed(new TKzDBMemo, QStringLiteral("DBMemo_Cust_Active_Msg"));
    DBMemo_Cust_Active_Msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The names count from 1 like the fields, the lists from 0: DBEdit_Text[0] is the box of
    // Cust_Active_Text1.
    for (int i = 1; i <= 6; ++i)
        DBEdit_Text << kzNamed(new TKzDBEdit, QStringLiteral("DBEdit_Cust_Active_Text%1").arg(i));
    for (int i = 1; i <= 4; ++i)
        BE_Select << kzNamed(new TKzDBButtonEdit, QStringLiteral("BE_Cust_Active_Select%1").arg(i));
    for (int i = 1; i <= 2; ++i)
        DBDate_Custom << kzNamed(new TKzDBDateEdit, QStringLiteral("DBDate_Cust_Active_Date%1").arg(i));
    DBEdit_User_Name = kzNamed(new TKzDBEdit, QStringLiteral("DBEdit_User_Name"));
    DBEdit_User_Name->setReadOnly(true);
    Check_Reminder = kzNamed(new TKzCheckBox, QStringLiteral("Check_Reminder"));
    Combo_Reminder = kzNamed(new TKzComboBox, QStringLiteral("Combo_Reminder"));
    Button_AddScheduler = kzNamed(new QPushButton(this), QStringLiteral("Button_AddScheduler"));
    KzButton1->setDefault(true);

    placeBaseTab(tabBase);
    placeCustomTab(tabCustom);

    // The owner, the reminder and the calendar button share the row of OK.
    QLabel *userLabel =
        addFieldOutsideGrid(QStringLiteral("User_Name"), DBEdit_User_Name, fieldKeyOf("Cust_Active_User_Name"));
    QHBoxLayout *strip = buttonRow();
    strip->insertWidget(0, userLabel);
    strip->insertWidget(1, DBEdit_User_Name);
    strip->insertWidget(2, Check_Reminder);
    strip->insertWidget(3, Combo_Reminder);
    // The position of KzButton1 is asked for after the four insertions, which have moved it four
    // places to the right. The calendar button therefore lands directly before it.
    strip->insertWidget(strip->indexOf(KzButton1), Button_AddScheduler);
    // The reminder takes part in loading and saving only; the calendar edits it.
    Check_Reminder->setVisible(false);
    Combo_Reminder->setVisible(false);
    // Set by hand because toggled is emitted on a change only, and the check box starts out
    // unchecked.
    Combo_Reminder->setEnabled(false);
    connect(Check_Reminder, &QCheckBox::toggled, Combo_Reminder, &QWidget::setEnabled);

    Combo_Contact_Name->setMinimumWidth(150);
    bindFields();
    // These two lists were registered with an empty field name in placeBaseTab, so they get their
    // fields here.
    Combo_State->setDataBinding(DataSource1, QStringLiteral("Cust_Active_State"));
    Combo_Color->setDataBinding(DataSource1, QStringLiteral("Cust_Active_Color"));
    bindStartEnd();
    arrangeRightColumn();

    // The list is filled on opening rather than on show because the customer can still change
    // while the dialog is open.
    Combo_Contact_Name->BeforePopup = [this] { FillContactList(); };
    // The box is captured by value. A reference would point at the loop variable, which is gone by
    // the time a button is clicked.
    for (TKzDBButtonEdit *box : {BE_Cust_Active_Name, BE_Cust_Active_Location})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    for (TKzDBButtonEdit *box : std::as_const(BE_Select))
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    kzConnectCommand(BE_Cust_Name, &TKzButtonEdit::ButtonClick, this, [this] { CustomerButtonClick(); });
    kzConnectCommand(Button_AddScheduler, &QPushButton::clicked, this, [this] { AddSchedulerClick(); });

    resize(660, 420);
    InitUI();
    PageControl1->setCurrentIndex(0);
    // Hidden until CheckRight has answered true, so a check that throws leaves the button hidden.
    Button_AddScheduler->setVisible(false);
    kzRunCommand([this] {
        Button_AddScheduler->setVisible(DM_ClientForm->CheckRight(QStringLiteral("rcCalendar"), rtSystem, roInsert));
    });
}

void TCust_ActiveEditForm::placeBaseTab(QWidget *tabBase)
{
    // Basic tab: subject, start, end and place on the left; customer (party
    // mode), contact, state and colour on the right; the content below. The
    // start and end pairs and the two pictured lists are bound here, the
    // other boxes by their fields.
    m_tabBase = tabBase;
    // Puts two editors into one margin-free widget, so that they fill a single grid cell.
    // bindStartEnd shows one of the two at a time, and the grid need not change for it.
    auto pair = [](QWidget *a, QWidget *b) {
        auto *box = new QWidget;
        KzLayouting::Row{a, b}.margins(0).attachTo(box);
        return box;
    };
    const auto field = [](const char *name) { return QString::fromLatin1(name); };
    m_startPair = pair(DBDateTime_Start, DBDate_Start);
    m_endPair = pair(DBDateTime_End, DBDate_End);
    m_labelName = addFieldOutsideGrid(field("Cust_Active_Name"), BE_Cust_Active_Name, fieldKeyOf("Cust_Active_Name"));
    m_labelStart = addFieldOutsideGrid(QString(), m_startPair, fieldKeyOf("Cust_Active_Start"));
    m_labelEnd = addFieldOutsideGrid(QString(), m_endPair, fieldKeyOf("Cust_Active_End"));
    m_labelLocation =
        addFieldOutsideGrid(field("Cust_Active_Location"), BE_Cust_Active_Location, fieldKeyOf("Cust_Active_Location"));
    // The text of this label is also put into the error message of OKClick when the customer is
    // not found.
    Label_Cust_Name = addFieldOutsideGrid(field("Cust_Name"), BE_Cust_Name, QStringLiteral("CustomerForm_Cust_Name"));
    m_labelContact =
        addFieldOutsideGrid(field("Contact_Name"), Combo_Contact_Name, QStringLiteral("ContactForm_Contact_Name"));
    m_labelState = addFieldOutsideGrid(QString(), Combo_State, fieldKeyOf("Cust_Active_State"));
    m_labelColor = addFieldOutsideGrid(QString(), Combo_Color, fieldKeyOf("Cust_Active_Color"));
    m_labelMsg = addFieldOutsideGrid(field("Cust_Active_Msg"), DBMemo_Cust_Active_Msg, fieldKeyOf("Cust_Active_Msg"));
    // Tab goes down the left column, then down the right one, whatever the
    // rows they share: the page takes its boxes in that order before the
    // layout places them row by row.
    for (QWidget *box : {static_cast<QWidget *>(BE_Cust_Active_Name), m_startPair, m_endPair,
                         static_cast<QWidget *>(BE_Cust_Active_Location), static_cast<QWidget *>(BE_Cust_Name),
                         static_cast<QWidget *>(Combo_Contact_Name), static_cast<QWidget *>(Combo_State),
                         static_cast<QWidget *>(Combo_Color), static_cast<QWidget *>(DBMemo_Cust_Active_Msg)})
        box->setParent(tabBase);
}

void TCust_ActiveEditForm::placeCustomTab(QWidget *tabCustom)
{
    // One name serves as both field and caption key: kind "Text" with number 1 gives the field
    // Cust_Active_Text1 and the key CustomerForm_Cust_Active_Text1.
    const auto field = [this](const QString &kind, int number, QWidget *box) {
        const QString name = QStringLiteral("Cust_Active_") + kind + QString::number(number);
        return labelled(name, box, QStringLiteral("CustomerForm_") + name);
    };
    KzLayouting::Grid custom = KzLayouting::Grid{};
    for (int i = 0; i < 6; ++i)
        custom.addItem(field(QStringLiteral("Text"), i + 1, DBEdit_Text[i]));
    for (int i = 0; i < 4; ++i)
        custom.addItem(field(QStringLiteral("Select"), i + 1, BE_Select[i]));
    for (int i = 0; i < 2; ++i)
        custom.addItem(field(QStringLiteral("Date"), i + 1, DBDate_Custom[i]));
    // Twelve fields of a label and a box each fill 24 cells, which makes rows 0 to 5 at four
    // columns. Row 6 is empty and takes the spare height, so the boxes stay together at the top.
    layOutPage(tabCustom, custom.wrap(4).rowStretch(6, 1));
}

void TCust_ActiveEditForm::arrangeRightColumn()
{
    using namespace KzLayouting;
    // The customer shows in party mode only; the boxes below it move up
    // into its row.
    const bool party = FActive_Type == 1;
    QList<Item> right;
    if (party)
        right.append(Field(Item(Label_Cust_Name), BE_Cust_Name));
    right.append(Field(Item(m_labelContact), Combo_Contact_Name));
    right.append(Field(Item(m_labelState), Combo_State));
    right.append(Field(Item(m_labelColor), Combo_Color));
    const Item left[] = {Field(Item(m_labelName), BE_Cust_Active_Name), Field(Item(m_labelStart), m_startPair),
                         Field(Item(m_labelEnd), m_endPair), Field(Item(m_labelLocation), BE_Cust_Active_Location)};
    // The left column has four boxes, the right one four in party mode and three otherwise. In
    // party mode the location shares its row with the colour. Otherwise the colour moves up beside
    // the end, and br closes the location's row so that the memo still starts on row 4.
    Grid base{};
    for (int row = 0; row < 4; ++row) {
        base.addItem(left[row]);
        base.addItem(row < right.size() ? right.at(row) : Item(br));
    }
    // The label and a memo three columns wide fill the four columns of row 4, the row that grows
    // with the window. Columns 1 and 3 hold the boxes and share the extra width, while the label
    // columns do not stretch.
    base.addItem(Field(align(m_labelMsg, Qt::AlignTop | Qt::AlignRight), span(DBMemo_Cust_Active_Msg, 3)));
    layOutPage(m_tabBase, base.wrap(4).rowStretch(4, 1).columnStretch(1, 1).columnStretch(3, 1));
    // Outside party mode the pair is left out of the grid but remains on the page, so it has to be
    // hidden explicitly.
    Label_Cust_Name->setVisible(party);
    BE_Cust_Name->setVisible(party);
}

void TCust_ActiveEditForm::bindStartEnd()
{
    // Only the shown pair writes: dates with a time of day, or in party mode
    // dates alone.
    const bool party = FActive_Type == 1;
    DBDateTime_Start->setDataBinding(party ? nullptr : DataSource1, QStringLiteral("Cust_Active_Start"));
    DBDateTime_End->setDataBinding(party ? nullptr : DataSource1, QStringLiteral("Cust_Active_End"));
    DBDate_Start->setDataBinding(party ? DataSource1 : nullptr, QStringLiteral("Cust_Active_Start"));
    DBDate_End->setDataBinding(party ? DataSource1 : nullptr, QStringLiteral("Cust_Active_End"));
    DBDateTime_Start->setVisible(!party);
    DBDateTime_End->setVisible(!party);
    DBDate_Start->setVisible(party);
    DBDate_End->setVisible(party);
    for (QWidget *w : {static_cast<QWidget *>(DBDateTime_Start), static_cast<QWidget *>(DBDateTime_End),
                       static_cast<QWidget *>(DBDate_Start), static_cast<QWidget *>(DBDate_End)})
        showBindingErrors(w);
}

// The value is stored first because both calls read it. Only 1 means party mode; any other value
// gives the ordinary layout.
void TCust_ActiveEditForm::setActive_Type(int value)
{
    FActive_Type = value;
    bindStartEnd();
    arrangeRightColumn();
}

void TCust_ActiveEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Cust_ActiveEdit_Caption")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("Cust_ActiveEdit_BaseCaption")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("Cust_ActiveEdit_CustomCaption")));
    Button_AddScheduler->setText(kzUiText(QStringLiteral("CustomerForm_AddSchedulerEvent")));
    Check_Reminder->setText(kzUiText(QStringLiteral("CustomerForm_Cust_Active_ReminderMinutesBeforeStart")));

    Combo_Reminder->clear();
    // Entries are added in the order of leadTimeMinutes, which lets applyReminder turn the current
    // index straight back into minutes.
    for (int i = 0; i < Cust_ActiveLists::leadTimeMinutes().size(); ++i)
        Combo_Reminder->addItem(kzUiText(QStringLiteral("ReminderMinutesBeforeStart_Item%1").arg(i)));
    Combo_Color->clear();
    // A colour entry carries the colour itself as its value, whereas a state entry below carries
    // its number.
    for (const KzActivityLabel &label : kzActivityLabels())
        Combo_Color->addImageItem(kzActivityLabelIcon(label.index), kzUiText(QString::fromLatin1(label.captionKey)),
                                  label.color);
    Combo_State->clear();
    for (int i = 0; i < KzActivityStateCount; ++i)
        Combo_State->addImageItem(kzActivityStateIcon(i), kzUiText(kzActivityStateKey(i)), i);
    Combo_Color->refresh();
    Combo_State->refresh();
}

void TCust_ActiveEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    // Loading waits for the show because callers assign DataSource1 and Cust_ID only after the
    // constructor has run.
    kzRunCommand([this] { InitData(); });
}

void TCust_ActiveEditForm::InitData()
{
    KzFieldForm::InitData();
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const KzField *option = ds->FindField(QStringLiteral("Cust_Active_Option"));
    // applyReminder writes 6 for an activity with a reminder and 2 for one without, so any other
    // content, or a dataset lacking the field, leaves the box unchecked.
    Check_Reminder->setChecked(option && option->AsString() == QLatin1String("6"));
    const KzField *lead = ds->FindField(QStringLiteral("ReminderMinutesBeforeStart"));
    // Forgets the lead time of an earlier load, which would otherwise be saved into this row.
    m_keptLeadMinutes.reset();
    if (!lead || lead->IsNull()) {
        Combo_Reminder->setCurrentIndex(-1);
        // Needed after setChecked above, whose toggled signal may just have enabled the list.
        Combo_Reminder->setEnabled(false);
    } else {
        // A stored 60 selects entry 6. A stored 45 gives -1: the list shows no choice, 45 goes
        // into m_keptLeadMinutes, and applyReminder writes it back as long as the box is checked
        // and nothing is chosen.
        const int index = Cust_ActiveLists::leadTimeIndex(lead->AsInteger());
        Combo_Reminder->setCurrentIndex(index);
        Combo_Reminder->setEnabled(Check_Reminder->isChecked());
        // A lead time the list lacks (set elsewhere) is kept rather than lost.
        if (index < 0)
            m_keptLeadMinutes = lead->AsInteger();
    }
    kzEditRow(*ds);
    // The row must already be in edit mode for this write. An empty Cust_ID means the caller named
    // no party, and the row keeps the ID it has.
    if (!Cust_ID.isEmpty()) {
        if (KzField *custId = ds->FindField(QStringLiteral("Cust_ID")))
            custId->setAsString(Cust_ID);
    }
}

QString TCust_ActiveEditForm::lookupKeyField(const QString &key)
{
    static const QStringList known = {
        QStringLiteral("BE_Cust_Active_Type"),    QStringLiteral("BE_Cust_Active_Location"),
        QStringLiteral("BE_Cust_Active_Name"),    QStringLiteral("BE_Cust_Active_Option"),
        QStringLiteral("BE_Cust_Active_State"),   QStringLiteral("BE_Cust_Active_Select1"),
        QStringLiteral("BE_Cust_Active_Select2"), QStringLiteral("BE_Cust_Active_Select3"),
        QStringLiteral("BE_Cust_Active_Select4"),
    };
    // Dropping the three characters of "BE_" leaves the field name: "BE_Cust_Active_Location"
    // gives "Cust_Active_Location". "BE_Cust_Name" is not in the list and gives an empty string,
    // as that box has its own command.
    return known.contains(key) ? key.mid(3) : QString();
}

void TCust_ActiveEditForm::LookupButtonClick(QWidget *Sender)
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || !Sender)
        return;
    // A widget whose name lacks the prefix can supply its key through the dynamic property
    // LookupItems instead.
    const QString key = Sender->objectName().startsWith(QLatin1String("BE_"))
        ? Sender->objectName()
        : Sender->property("LookupItems").toString();
    const QString fieldName = lookupKeyField(key);
    if (fieldName.isEmpty())
        return;
    if (KzField *field = ds->FindField(fieldName))
        kzOpenLookupList(field);
}

void TCust_ActiveEditForm::CustomerButtonClick()
{
    KzDataSet *ds = DataSet();
    std::unique_ptr<TSelect_CustomerForm> picker(CreateForm<TSelect_CustomerForm>(this));
    picker->setCust_Name(ds && ds->Active() ? ds->FindField(QStringLiteral("Cust_Name")) : nullptr);
    kzRunCustomerDialog(picker.get());
    // Read while the picker still exists, since it is destroyed at the end of this method. If the
    // ID comes back empty, FillContactList falls back to the customer's name in party mode.
    Cust_ID = picker->SelectedCust_ID;
}

void TCust_ActiveEditForm::FillContactList()
{
    QString partyId = Cust_ID;
    const QString customerName = BE_Cust_Name->text();
    // A known ID wins. The name is looked up only in party mode, where the customer may have been
    // typed rather than picked.
    if (partyId.isEmpty() && FActive_Type == 1 && !customerName.isEmpty()) {
        // A copy, so the customer window's list keeps its row and its events.
        if (TCustomerManagerDMForm *dm = customerDataModule(); dm && dm->CustomerDataSet.Active()) {
            KzDataSet copy;
            copy.CopyFrom(dm->CustomerDataSet, false);
            if (LocateRecord(QStringLiteral("Cust_Name"), customerName, kzMatchEqual, copy))
                partyId = copy.FieldByName(QStringLiteral("Cust_ID")).AsString();
        }
    }
    KzDataSet names;
    names.setData(DM_DataAccessForm->GetData(QStringLiteral("CustomerManagerDM_GetContactNameByCust_ID"), {}, {},
                                             QStringLiteral("&Cust_ID"), {TDM_ClientForm::QuotedLiteral(partyId)}));
    QStringList items;
    for (names.First(); !names.Eof(); names.Next())
        items << names.FieldByName(QStringLiteral("Contact_Name")).AsString();
    // Saved before clear() wipes it, so opening the list does not cost the user a typed name.
    // Adding items to an empty combo box can select the first one, hence the reset to -1 before
    // the text is put back.
    const QString typed = Combo_Contact_Name->currentText();
    // Keeps the refill from being announced as a change of the contact.
    const QSignalBlocker blocker(Combo_Contact_Name);
    Combo_Contact_Name->clear();
    Combo_Contact_Name->addItems(items);
    Combo_Contact_Name->setCurrentIndex(-1);
    Combo_Contact_Name->setEditText(typed);
}

// Expects the row in edit mode and Cust_Active_Start in its final form, because the reminder time
// is computed from it. Each target field is optional, as the datasets of the callers may lack
// some.
void TCust_ActiveEditForm::applyReminder(KzDataSet &ds)
{
    KzField *option = ds.FindField(QStringLiteral("Cust_Active_Option"));
    KzField *lead = ds.FindField(QStringLiteral("ReminderMinutesBeforeStart"));
    KzField *duration = ds.FindField(QStringLiteral("Duration"));
    const KzField *start = ds.FindField(QStringLiteral("Cust_Active_Start"));
    // Empty means no reminder, which differs from 0, a reminder at the very start.
    std::optional<int> minutes;
    if (Check_Reminder->isChecked()) {
        if (Combo_Reminder->currentIndex() >= 0)
            minutes = Cust_ActiveLists::leadTimeMinutes().value(Combo_Reminder->currentIndex());
        else
            minutes = m_keptLeadMinutes;
    }
    if (minutes && start && !start->IsNull()) {
        if (lead)
            lead->setAsInteger(*minutes);
        // Despite its name, the field receives a point in time: a start at 10:00 with 30 minutes
        // gives 09:30. The product is computed in 64 bits because a kept lead time can be any
        // integer, and above 35791394 minutes it would overflow 32 bits.
        if (duration)
            duration->setAsDateTime(start->AsDateTime().addSecs(-qint64(*minutes) * 60));
        if (option)
            option->setAsInteger(6);
    } else {
        // Also reached when the box is checked but there is no lead time or no start. Clearing
        // both fields removes what an earlier reminder left in the row.
        if (lead)
            lead->Clear();
        if (duration)
            duration->Clear();
        if (option)
            option->setAsInteger(2);
    }
}

// A failed check or post throws before accept(), so the dialog stays open with the user's input
// and OK can be pressed again.
void TCust_ActiveEditForm::OKClick()
{
    if (BE_Cust_Active_Name->text().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EmptyTitle")));
    if (FActive_Type == 1 && DM_ClientForm->GetCust_IDByName(BE_Cust_Name->text()).isEmpty())
        throw KzError(kzFormatS(kzUiText(QStringLiteral("Cust_ActiveEdit_CustIsEmpty")), {Label_Cust_Name->text()}));
    if (KzDataSet *ds = DataSet(); ds && ds->Active()) {
        // InitData already opened the row, but an earlier OK may have posted it and then failed
        // while saving, so it is opened again here.
        kzEditRow(*ds);
        checkTextLengths();
        if (FActive_Type == 1) {
            // Dates of party mode carry no time of day.
            for (const char *name :
                 {"Cust_Active_Start", "Cust_Active_End", "Cust_Active_Date1", "Cust_Active_Date2"}) {
                KzField *field = ds->FindField(QString::fromLatin1(name));
                // Trimming comes before the comparison of start and end: 14:30 and 09:00 on the
                // same day both become midnight and pass. The reminder is likewise counted from
                // the trimmed start.
                if (field && !field->IsNull())
                    field->setAsDateTime(kzWallClock(field->AsDateTime().date()));
            }
        }
        const KzField *start = ds->FindField(QStringLiteral("Cust_Active_Start"));
        const KzField *end = ds->FindField(QStringLiteral("Cust_Active_End"));
        // Equal times are accepted, and an empty start or end skips the comparison.
        if (start && end && !start->IsNull() && !end->IsNull() && end->AsDateTime() < start->AsDateTime())
            throw KzError(kzUiText(QStringLiteral("Cust_ActiveEdit_EndBeforeStart")));
        applyReminder(*ds);
        // Posting runs the handlers of the dataset's owner. In the customer module they check the
        // row and save it to the database at once, so this line can throw too.
        ds->Post();
    }
    accept();
}

// The cancel covers the whole dataset, not just the row shown, so a caller should not open the
// dialog with other unsaved changes it wants to keep.
void TCust_ActiveEditForm::FormClose(QObject *Sender, TCloseAction &Action)
{
    KzFieldForm::FormClose(Sender, Action);
    // Every way out undoes what is still unsaved; after OK the owner has
    // saved and merged, so nothing is left.
    if (KzDataSet *ds = DataSet(); ds && ds->Active())
        ds->CancelUpdates();
}

void TCust_ActiveEditForm::AddSchedulerClick()
{
    KzDataSet *ds = DataSet();
    if (!ds)
        return;
    // The calendar event gets an ID of its own; the activity's ID is not passed on.
    const QString id = NewGUIDText();
    const QString owner = ds->OwnerName();
    // The kind of party follows from the module that owns the dataset. Project modules are matched
    // by a part of the name, the others by the whole name.
    std::optional<KzSchedulerServices::PartyKind> kind;
    if (owner == QLatin1String(TCustomerManagerDMForm::RegistryName)
        || owner.contains(QLatin1String("ProjectManagerDMForm")))
        kind = KzSchedulerServices::PartyKind::Customer;
    else if (owner == QLatin1String("ChannelManagerDMForm"))
        kind = KzSchedulerServices::PartyKind::Channel;
    else if (owner == QLatin1String("ProvideManagerDMForm"))
        kind = KzSchedulerServices::PartyKind::Provide;
    else if (owner.isEmpty()) {
        // A dataset without an owner name is recognised by its address instead: it counts as a
        // customer's only if it is the customer module's own activity list.
        TCustomerManagerDMForm *dm = customerDataModule();
        if (dm && ds == &dm->Cust_ActiveDataSet)
            kind = KzSchedulerServices::PartyKind::Customer;
    }
    if (!kind)
        return; // contracts, market campaigns and the calendar itself
    QString partyName;
    // In party mode the name comes from the box, since Cust_ID may be empty there. Otherwise the
    // ID is resolved by the lookup that fits the kind.
    if (FActive_Type == 1)
        partyName = BE_Cust_Name->text();
    else if (*kind == KzSchedulerServices::PartyKind::Customer)
        partyName = DM_ClientForm->GetCust_NameByID(Cust_ID);
    else if (*kind == KzSchedulerServices::PartyKind::Channel)
        partyName = DM_ClientForm->GetChannel_NameByID(Cust_ID);
    else
        partyName = DM_ClientForm->GetProvide_NameByID(Cust_ID);
    // The texts are taken from the controls rather than the row, so the event shows what the user
    // sees, posted or not. A false result is reported as a missing calendar.
    if (!KzSchedulerServices::AddEvent(*kind, id, BE_Cust_Active_Name->text(), DBMemo_Cust_Active_Msg->toPlainText(),
                                       partyName, Combo_Contact_Name->currentText(), BE_Cust_Active_Location->text()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}
