/*
 * Builds the two-page contact dialog and applies the user's rights to it. The constructor creates
 * the editors, lays them out by group and binds them; FormCreate then fills in the texts, and
 * FormShow applies the rights, since these depend on values the caller sets after construction.
 * Every command works on the dataset returned by DataSet() and does nothing when there is none or
 * it is not active. The two groups match the two pages, so rights can be set per page.
 */
#include "client/customers/ContactEdit.h"

#include <QAction>
#include <QHBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The longest text the phone, mail and chat boxes take; MSN addresses are longer.
constexpr int kPhoneLength = 50;
constexpr int kMsnLength = 250;

} // namespace

// Needs all editors to exist already. Each one passes through control(), which gives its field
// name, caption key and group to the base class along with its place in the grid.
void TContactEditForm::layOutPages()
{
    using namespace KzLayouting;
    const auto base = [this](const char *field, QWidget *editor, int maxLength = 0, int columnSpan = 1) {
        return control(QString::fromLatin1(field), editor, BaseGroup, maxLength, columnSpan);
    };
    // Each field takes a label cell and an editor cell, so four columns hold two fields. The 14
    // single fields fill rows 0 to 6 and the address, with its editor over three columns, takes
    // row 7. The stretch on row 8, below them all, keeps the rows together at the top.
    layOutPage(
        TabBase,
        Grid{base("Contact_Name", DBEdit_Contact_Name), base("Contact_Sex", DBCombo_Contact_Sex),
             base("Contact_Birthday", DBDate_Contact_Birthday), base("Contact_Department", BE_Department),
             base("Contact_Func", BE_Func), base("Contact_PhoneWork", Popup_Contact_PhoneWork, kPhoneLength),
             base("Contact_Mobile", Popup_Contact_Mobile, kPhoneLength),
             base("Contact_PhoneHome", Popup_Contact_PhoneHome, kPhoneLength),
             base("Contact_Mail", Popup_Contact_Mail, kPhoneLength), base("Contact_QQ", Popup_Contact_QQ, kPhoneLength),
             base("Contact_Fax", Popup_Contact_Fax, kPhoneLength), base("Contact_ICQ", Popup_Contact_ICQ, kPhoneLength),
             base("Contact_MSN", Popup_Contact_MSN, kMsnLength), base("Contact_IsMain", DBCheck_Contact_IsMain),
             base("Contact_Address", DBEdit_Contact_Address, 0, 3)}
            .wrap(4)
            .rowStretch(8, 1));
    const auto detail = [this](const char *field, QWidget *editor, int columnSpan = 1) {
        return control(QString::fromLatin1(field), editor, DetailGroup, 0, columnSpan);
    };
    // Six single fields fill rows 0 to 2, so the stretch on row 3 belongs to the memo, which grows
    // with the window.
    layOutPage(TabDetail,
               Grid{detail("Contact_TextCustom1", DBEdit_Contact_TextCustom1),
                    detail("Contact_TextCustom2", DBEdit_Contact_TextCustom2),
                    detail("Contact_DateCustom1", DBDate_Contact_DateCustom1),
                    detail("Contact_DateCustom2", DBDate_Contact_DateCustom2),
                    detail("Contact_Select1", BE_Contact_Select1), detail("Contact_Select2", BE_Contact_Select2),
                    detail("Contact_Memo", DBMemo_Contact_Memo, 3)}
                   .wrap(4)
                   .rowStretch(3, 1));
}

// The order matters: pages before the layout that fills them, editors before layOutPages, and
// bindFields after it, once the base class has been told of each editor and its field.
TContactEditForm::TContactEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("ContactEditForm"));
    setButtonKeys(QStringLiteral("ContactForm_Button1"), QStringLiteral("ContactForm_Button2"));
    TabBase = addPage(QStringLiteral("TabBase"));
    TabDetail = addPage(QStringLiteral("TabDetail"));

    // The editors are created without a parent and get one when they are laid out. One that is
    // created here but left out of layOutPages would have no owner to delete it.
    DBEdit_Contact_Name = kzNamed(new TKzDBEdit, "DBEdit_Contact_Name");
    DBCombo_Contact_Sex = kzNamed(new TKzComboBox, "DBCombo_Contact_Sex");
    // The stored values themselves, the same whatever language the captions take.
    DBCombo_Contact_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    DBDate_Contact_Birthday = kzNamed(new TKzDBDateEdit, "DBDate_Contact_Birthday");
    BE_Department = kzNamed(new TKzDBButtonEdit, "BE_Department");
    BE_Func = kzNamed(new TKzDBButtonEdit, "BE_Func");
    Popup_Contact_PhoneWork = kzNamed(new KzPopupMemoEdit, "Popup_Contact_PhoneWork");
    Popup_Contact_Mobile = kzNamed(new KzPopupMemoEdit, "Popup_Contact_Mobile");
    Popup_Contact_PhoneHome = kzNamed(new KzPopupMemoEdit, "Popup_Contact_PhoneHome");
    Popup_Contact_Mail = kzNamed(new KzPopupMemoEdit, "Popup_Contact_Mail");
    Popup_Contact_QQ = kzNamed(new KzPopupMemoEdit, "Popup_Contact_QQ");
    Popup_Contact_Fax = kzNamed(new KzPopupMemoEdit, "Popup_Contact_Fax");
    Popup_Contact_ICQ = kzNamed(new KzPopupMemoEdit, "Popup_Contact_ICQ");
    Popup_Contact_MSN = kzNamed(new KzPopupMemoEdit, "Popup_Contact_MSN");
    DBEdit_Contact_Address = kzNamed(new TKzDBEdit, "DBEdit_Contact_Address");
    DBCheck_Contact_IsMain = kzNamed(new TKzDBCheckBox, "DBCheck_Contact_IsMain");
    DBEdit_Contact_TextCustom1 = kzNamed(new TKzDBEdit, "DBEdit_Contact_TextCustom1");
    DBEdit_Contact_TextCustom2 = kzNamed(new TKzDBEdit, "DBEdit_Contact_TextCustom2");
    DBDate_Contact_DateCustom1 = kzNamed(new TKzDBDateEdit, "DBDate_Contact_DateCustom1");
    DBDate_Contact_DateCustom2 = kzNamed(new TKzDBDateEdit, "DBDate_Contact_DateCustom2");
    BE_Contact_Select1 = kzNamed(new TKzDBButtonEdit, "BE_Contact_Select1");
    BE_Contact_Select2 = kzNamed(new TKzDBButtonEdit, "BE_Contact_Select2");
    DBMemo_Contact_Memo = kzNamed(new TKzDBMemo, "DBMemo_Contact_Memo");
    DBMemo_Contact_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    layOutPages();

    Button_AddRemind = kzNamed(new QPushButton(this), "Button_AddRemind");
    KzButton1->setDefault(true);
    // Position 0 puts the reminder button ahead of the buttons already in the row.
    buttonRow()->insertWidget(0, Button_AddRemind);
    bindFields();

    // All four boxes share one handler, which finds the field from the box's object name; renaming
    // a box breaks its lookup unless lookupKeyField is changed too.
    for (TKzDBButtonEdit *box : {BE_Department, BE_Func, BE_Contact_Select1, BE_Contact_Select2})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    kzConnectCommand(Button_AddRemind, &QPushButton::clicked, this, [this] { AddRemindClick(); });
    kzArrangePageKeys(PageControl1, KzButton1);
    resize(640, 360);
    PageControl1->setCurrentIndex(0);
}

// For example, Contact_Fax with a limit of 50 gets the caption key "ContactForm_Contact_Fax", a
// length limit of 50 and, being a pop-up box, a minimum width of 160. A maxLength of 0 sets no
// limit here.
KzLayouting::Item TContactEditForm::control(const QString &field, QWidget *editor, Group group, int maxLength,
                                            int columnSpan)
{
    KzLayouting::Item item = labelled(field, editor, QLatin1String("ContactForm_") + field, group, columnSpan);
    if (maxLength > 0)
        limitLength(field, maxLength);
    if (auto *popup = qobject_cast<KzPopupMemoEdit *>(editor))
        popup->setMinimumWidth(160);
    return item;
}

// Lists 15 base fields and then 7 detail fields, in the order layOutPages places them. The list is
// written by hand, so a field added to a page must be added here as well.
const QStringList &TContactEditForm::contactFieldNames()
{
    static const QStringList names = {
        QStringLiteral("Contact_Name"),        QStringLiteral("Contact_Sex"),
        QStringLiteral("Contact_Birthday"),    QStringLiteral("Contact_Department"),
        QStringLiteral("Contact_Func"),        QStringLiteral("Contact_PhoneWork"),
        QStringLiteral("Contact_Mobile"),      QStringLiteral("Contact_PhoneHome"),
        QStringLiteral("Contact_Mail"),        QStringLiteral("Contact_QQ"),
        QStringLiteral("Contact_Fax"),         QStringLiteral("Contact_ICQ"),
        QStringLiteral("Contact_MSN"),         QStringLiteral("Contact_IsMain"),
        QStringLiteral("Contact_Address"),     QStringLiteral("Contact_TextCustom1"),
        QStringLiteral("Contact_TextCustom2"), QStringLiteral("Contact_DateCustom1"),
        QStringLiteral("Contact_DateCustom2"), QStringLiteral("Contact_Select1"),
        QStringLiteral("Contact_Select2"),     QStringLiteral("Contact_Memo"),
    };
    return names;
}

void TContactEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CustomerManagerForm_TabMainContact")));
    // Tabs are addressed by position: 0 is the base page and 1 the detail page, in the order the
    // constructor added them.
    PageControl1->setTabText(0, kzUiText(QStringLiteral("ContactForm_Base")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("ContactForm_Detail")));
    Button_AddRemind->setText(kzUiText(QStringLiteral("ContactForm_AddRemind")));
    // The pop-up editor's length message names the box.
    for (const FieldControl &c : fieldControls()) {
        if (auto *popup = qobject_cast<KzPopupMemoEdit *>(c.editor))
            popup->Caption = kzUiText(c.captionKey);
    }
}

void TContactEditForm::ApplyRight()
{
    KzFieldForm::ApplyRight();
    // Asks for the insert right, since the button adds an event; the right to view the calendar is
    // not enough.
    const bool calendar = DM_ClientForm->CheckRight(QStringLiteral("rcCalendar"), rtSystem, roInsert);
    Button_AddRemind->setVisible(calendar);
    Button_AddRemind->setEnabled(calendar);
}

void TContactEditForm::FormCreate(QObject *Sender)
{
    KzFieldForm::FormCreate(Sender);
    kzRunCommand([this] {
        // Unlike a form that calls InitUI in its constructor, this one gets its texts here, when
        // all controls exist.
        InitUI();
        ApplyRight();
    });
}

// The contact rights wait until now because ContactType, ContactEditState and the dataset are set
// by the caller after construction. Focus is set last, when hidden pages and read-only boxes are
// already settled.
void TContactEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    kzRunCommand([this] { applyContactRights(); });
    kzFocusFirstEditable(PageControl1);
}

void TContactEditForm::applyContactRights()
{
    QString baseRight;
    QString detailRight;
    // Customers have a separate right for each page. Suppliers and channels have one right for
    // both, so their pages always show or hide together.
    switch (ContactType) {
    case ctCustomer:
        baseRight = QStringLiteral("rcContactBase");
        detailRight = QStringLiteral("rcContactDetail");
        break;
    case ctProvide: baseRight = detailRight = QStringLiteral("rcProvideContact"); break;
    case ctChannel: baseRight = detailRight = QStringLiteral("rcChannelContact"); break;
    }
    // A new contact needs the insert right and an existing one the edit right. In the other two
    // states the groups are left as they are.
    if (ContactEditState == cetNewContact || ContactEditState == cetEditContact) {
        const TUserRightOper oper = ContactEditState == cetNewContact ? roInsert : roEdit;
        setGroupReadOnly(BaseGroup, !DM_ClientForm->CheckRight(baseRight, rtEdit, oper));
        setGroupReadOnly(DetailGroup, !DM_ClientForm->CheckRight(detailRight, rtEdit, oper));
    }
    // Seeing a page is checked apart from changing it: a user with only the read right on
    // rcContactDetail still gets the detail page, with its controls read-only.
    PageControl1->setTabVisible(0, DM_ClientForm->CheckRight(baseRight, rtEdit, roReadOnly));
    PageControl1->setTabVisible(1, DM_ClientForm->CheckRight(detailRight, rtEdit, roReadOnly));

    KzDataSet *ds = DataSet();
    // In a read-only dataset the lookup buttons would do nothing, as LookupButtonClick returns
    // early, so they are hidden. A box without such an action is skipped.
    if (ds && ds->ReadOnly()) {
        for (TKzDBButtonEdit *box : {BE_Department, BE_Func, BE_Contact_Select1, BE_Contact_Select2}) {
            if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
                button->setVisible(false);
        }
    }
}

QString TContactEditForm::lookupKeyField(const QString &key)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("BE_Department"), QStringLiteral("Contact_Department")},
        {QStringLiteral("BE_Func"), QStringLiteral("Contact_Func")},
        {QStringLiteral("BE_Contact_Select1"), QStringLiteral("Contact_Select1")},
        {QStringLiteral("BE_Contact_Select2"), QStringLiteral("Contact_Select2")},
    };
    // An unknown key gives an empty string, which LookupButtonClick takes as nothing to open.
    return fields.value(key);
}

void TContactEditForm::LookupButtonClick(QWidget *Sender)
{
    KzDataSet *ds = DataSet();
    auto *box = qobject_cast<QLineEdit *>(Sender);
    // The box's own read-only flag is checked besides the dataset's, because a missing right can
    // lock one group while the dataset stays writable.
    if (!ds || !ds->Active() || ds->ReadOnly() || !box || box->isReadOnly())
        return;
    // A sender whose name starts with "BE_" is its own key; any other widget can name one in its
    // LookupItems property.
    const QString key = Sender->objectName().startsWith(QLatin1String("BE_"))
        ? Sender->objectName()
        : Sender->property("LookupItems").toString();
    const QString fieldName = lookupKeyField(key);
    if (fieldName.isEmpty())
        return;
    kzOpenLookupList(&ds->FieldByName(fieldName));
}

void TContactEditForm::DoAction()
{
    KzFieldForm::DoAction();
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Must come before Post: a text that is too long has to stop the command while the row is
    // still being edited and can be corrected.
    checkTextLengths();
    // A row nobody changed is not in an editing state and is not posted, so the caller's post
    // handlers do not run for it.
    if (kzEditing(*ds))
        ds->Post();
}

void TContactEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    KzDataSet *ds = DataSet();
    // CancelUpdates acts on the whole dataset, so pending changes in other rows go as well as
    // those of this contact.
    if (ds && ds->Active())
        ds->CancelUpdates();
}

void TContactEditForm::AddRemindClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Reads the current row as it stands, so the contact need not be posted first. Without a
    // birthday there is no date to remind of, and the command ends with an error before any event
    // is made.
    const KzField &birthday = ds->FieldByName(QStringLiteral("Contact_Birthday"));
    if (birthday.IsNull())
        throw KzError(kzUiText(QStringLiteral("ContactForm_AddRemindError")));
    // Customer is the starting value, so only the other two contact types need a branch. A new
    // type would count as a customer until it gets its own.
    KzSchedulerServices::PartyKind kind = KzSchedulerServices::PartyKind::Customer;
    if (ContactType == ctProvide)
        kind = KzSchedulerServices::PartyKind::Provide;
    else if (ContactType == ctChannel)
        kind = KzSchedulerServices::PartyKind::Channel;
    const QString contact = ds->FieldByName(QStringLiteral("Contact_Name")).AsString();
    // Only the date part is passed on; a time stored with the birthday is dropped. A false result
    // is turned into an error, so the user learns that no reminder was added.
    if (!KzSchedulerServices::AddBirthdayEvent(kind, QString(), QString(), QString(), ParentName, contact,
                                               birthday.AsDateTime().date()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}
