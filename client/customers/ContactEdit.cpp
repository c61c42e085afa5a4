#include "client/customers/ContactEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/faces/KzSchedulerServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

namespace {

// The longest text the phone, mail and chat boxes take; MSN addresses are longer.
constexpr int kPhoneLength = 50;
constexpr int kMsnLength = 250;

QString label(const QString &field)
{
    return kzUiText(QLatin1String("ContactForm_") + field);
}

} // namespace

TContactEditForm::TContactEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("ContactEditForm"));
    DataSource1 = new KzDataSource(this);

    PageControl1 = new TKzPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabBase = new QWidget;
    TabBase->setObjectName(QStringLiteral("TabBase"));
    TabDetail = new QWidget;
    TabDetail->setObjectName(QStringLiteral("TabDetail"));
    PageControl1->addTab(TabBase, QString());
    PageControl1->addTab(TabDetail, QString());

    auto named = [](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    DBEdit_Contact_Name = named(new TKzDBEdit, "DBEdit_Contact_Name");
    DBCombo_Contact_Sex = named(new TKzComboBox, "DBCombo_Contact_Sex");
    // The stored values themselves, the same whatever language the captions take.
    DBCombo_Contact_Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    DBDate_Contact_Birthday = named(new TKzDBDateEdit, "DBDate_Contact_Birthday");
    BE_Department = named(new TKzDBButtonEdit, "BE_Department");
    BE_Func = named(new TKzDBButtonEdit, "BE_Func");
    Popup_Contact_PhoneWork = named(new TKzDBPopupMemoEdit, "Popup_Contact_PhoneWork");
    Popup_Contact_Mobile = named(new TKzDBPopupMemoEdit, "Popup_Contact_Mobile");
    Popup_Contact_PhoneHome = named(new TKzDBPopupMemoEdit, "Popup_Contact_PhoneHome");
    Popup_Contact_Mail = named(new TKzDBPopupMemoEdit, "Popup_Contact_Mail");
    Popup_Contact_QQ = named(new TKzDBPopupMemoEdit, "Popup_Contact_QQ");
    Popup_Contact_Fax = named(new TKzDBPopupMemoEdit, "Popup_Contact_Fax");
    Popup_Contact_ICQ = named(new TKzDBPopupMemoEdit, "Popup_Contact_ICQ");
    Popup_Contact_MSN = named(new TKzDBPopupMemoEdit, "Popup_Contact_MSN");
    DBEdit_Contact_Address = named(new TKzDBEdit, "DBEdit_Contact_Address");
    DBCheck_Contact_IsMain = named(new TKzDBCheckBox, "DBCheck_Contact_IsMain");
    DBEdit_Contact_TextCustom1 = named(new TKzDBEdit, "DBEdit_Contact_TextCustom1");
    DBEdit_Contact_TextCustom2 = named(new TKzDBEdit, "DBEdit_Contact_TextCustom2");
    DBDate_Contact_DateCustom1 = named(new TKzDBDateEdit, "DBDate_Contact_DateCustom1");
    DBDate_Contact_DateCustom2 = named(new TKzDBDateEdit, "DBDate_Contact_DateCustom2");
    BE_Contact_Select1 = named(new TKzDBButtonEdit, "BE_Contact_Select1");
    BE_Contact_Select2 = named(new TKzDBButtonEdit, "BE_Contact_Select2");
    DBMemo_Contact_Memo = named(new TKzDBMemo, "DBMemo_Contact_Memo");
    DBMemo_Contact_Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *base = new QGridLayout(TabBase);
    int row = 0;
    addControl(base, row, 0, QStringLiteral("Contact_Name"), DBEdit_Contact_Name, false);
    addControl(base, row++, 2, QStringLiteral("Contact_Sex"), DBCombo_Contact_Sex, false);
    addControl(base, row, 0, QStringLiteral("Contact_Birthday"), DBDate_Contact_Birthday, false);
    addControl(base, row++, 2, QStringLiteral("Contact_Department"), BE_Department, false);
    addControl(base, row, 0, QStringLiteral("Contact_Func"), BE_Func, false);
    addControl(base, row++, 2, QStringLiteral("Contact_PhoneWork"), Popup_Contact_PhoneWork, false, kPhoneLength);
    addControl(base, row, 0, QStringLiteral("Contact_Mobile"), Popup_Contact_Mobile, false, kPhoneLength);
    addControl(base, row++, 2, QStringLiteral("Contact_PhoneHome"), Popup_Contact_PhoneHome, false, kPhoneLength);
    addControl(base, row, 0, QStringLiteral("Contact_Mail"), Popup_Contact_Mail, false, kPhoneLength);
    addControl(base, row++, 2, QStringLiteral("Contact_QQ"), Popup_Contact_QQ, false, kPhoneLength);
    addControl(base, row, 0, QStringLiteral("Contact_Fax"), Popup_Contact_Fax, false, kPhoneLength);
    addControl(base, row++, 2, QStringLiteral("Contact_ICQ"), Popup_Contact_ICQ, false, kPhoneLength);
    addControl(base, row, 0, QStringLiteral("Contact_MSN"), Popup_Contact_MSN, false, kMsnLength);
    addControl(base, row++, 2, QStringLiteral("Contact_IsMain"), DBCheck_Contact_IsMain, false);
    addControl(base, row++, 0, QStringLiteral("Contact_Address"), DBEdit_Contact_Address, false, 0, 3);
    base->setRowStretch(row, 1);

    auto *detail = new QGridLayout(TabDetail);
    row = 0;
    addControl(detail, row, 0, QStringLiteral("Contact_TextCustom1"), DBEdit_Contact_TextCustom1, true);
    addControl(detail, row++, 2, QStringLiteral("Contact_TextCustom2"), DBEdit_Contact_TextCustom2, true);
    addControl(detail, row, 0, QStringLiteral("Contact_DateCustom1"), DBDate_Contact_DateCustom1, true);
    addControl(detail, row++, 2, QStringLiteral("Contact_DateCustom2"), DBDate_Contact_DateCustom2, true);
    addControl(detail, row, 0, QStringLiteral("Contact_Select1"), BE_Contact_Select1, true);
    addControl(detail, row++, 2, QStringLiteral("Contact_Select2"), BE_Contact_Select2, true);
    addControl(detail, row++, 0, QStringLiteral("Contact_Memo"), DBMemo_Contact_Memo, true, 0, 3);
    detail->setRowStretch(row - 1, 1);

    KzButton1 = named(new QPushButton(this), "KzButton1");
    KzButton2 = named(new QPushButton(this), "KzButton2");
    Button_AddRemind = named(new QPushButton(this), "Button_AddRemind");
    KzButton1->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button_AddRemind);
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    for (const FieldControl &c : std::as_const(m_controls)) {
        if (auto *aware = dynamic_cast<KzDataAware *>(c.editor))
            aware->setDataBinding(DataSource1, c.field);
        else
            new KzFieldBinding(c.editor, DataSource1, c.field); // the sex drop-down
        if (auto *binding = c.editor->findChild<KzFieldBinding *>())
            connect(binding, &KzFieldBinding::errorOccurred, this,
                    [](const QString &message) { KzClientMessages::showError(message); });
    }
    // The bindings give a box its column's length; the phone and chat boxes
    // take what the dialog allows (the bindings' own slots run first).
    auto limitBoxes = [this] {
        for (const FieldControl &c : std::as_const(m_controls)) {
            if (c.maxLength > 0)
                static_cast<QLineEdit *>(c.editor)->setMaxLength(c.maxLength);
        }
    };
    connect(DataSource1, &KzDataSource::dataSetReplaced, this, limitBoxes);
    connect(DataSource1, &KzDataSource::dataSetChanged, this, limitBoxes);
    connect(DataSource1, &KzDataSource::currentChanged, this, limitBoxes);
    connect(DataSource1, &KzDataSource::stateChanged, this, limitBoxes);
    limitBoxes();

    for (TKzDBButtonEdit *box : {BE_Department, BE_Func, BE_Contact_Select1, BE_Contact_Select2})
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, box] { LookupButtonClick(box); });
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    kzConnectCommand(Button_AddRemind, &QPushButton::clicked, this, [this] { AddRemindClick(); });
    kzArrangePageKeys(PageControl1, KzButton1);
    resize(640, 360);
    PageControl1->setCurrentIndex(0);
}

void TContactEditForm::addControl(QGridLayout *grid, int row, int column, const QString &field, QWidget *editor,
                                  bool detail, int maxLength, int columnSpan)
{
    auto *caption = new TKzLabel;
    caption->setObjectName(QStringLiteral("Label_") + field);
    caption->setBuddy(editor);
    grid->addWidget(caption, row, column);
    grid->addWidget(editor, row, column + 1, 1, columnSpan);
    if (auto *popup = qobject_cast<TKzDBPopupMemoEdit *>(editor))
        popup->setMinimumWidth(160);
    m_controls.append({field, editor, caption, detail, maxLength});
}

const QStringList &TContactEditForm::ContactFieldNames()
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

QWidget *TContactEditForm::EditorOf(const QString &fieldName) const
{
    for (const FieldControl &c : m_controls) {
        if (c.field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.editor;
    }
    return nullptr;
}

bool TContactEditForm::EditorReadOnly(const QWidget *editor)
{
    return kzEditorReadOnly(editor);
}

KzDataSet *TContactEditForm::DataSet() const
{
    return DataSource1->DataSet();
}

void TContactEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CustomerManagerForm_TabMainContact")));
    PageControl1->setTabText(0, kzUiText(QStringLiteral("ContactForm_Base")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("ContactForm_Detail")));
    KzButton1->setText(kzUiText(QStringLiteral("ContactForm_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("ContactForm_Button2")));
    Button_AddRemind->setText(kzUiText(QStringLiteral("ContactForm_AddRemind")));
    for (const FieldControl &c : std::as_const(m_controls)) {
        const QString text = label(c.field);
        if (auto *check = qobject_cast<QCheckBox *>(c.editor))
            check->setText(text);
        else
            c.label->setText(text);
        if (auto *popup = qobject_cast<TKzDBPopupMemoEdit *>(c.editor))
            popup->Caption = text;
    }
}

void TContactEditForm::ApplyRight()
{
    TSetForm::ApplyRight();
    const bool calendar = DM_ClientForm->CheckRight(QStringLiteral("rcCalendar"), rtSystem, roInsert);
    Button_AddRemind->setVisible(calendar);
    Button_AddRemind->setEnabled(calendar);
}

void TContactEditForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    kzRunCommand([this] {
        InitUI();
        ApplyRight();
    });
}

void TContactEditForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    kzRunCommand([this] { applyContactRights(); });
    kzFocusFirstEditable(PageControl1);
}

void TContactEditForm::applyContactRights()
{
    QString baseRight;
    QString detailRight;
    switch (ContactType) {
    case ctCustomer:
        baseRight = QStringLiteral("rcContactBase");
        detailRight = QStringLiteral("rcContactDetail");
        break;
    case ctProvide:
        baseRight = detailRight = QStringLiteral("rcProvideContact");
        break;
    case ctChannel:
        baseRight = detailRight = QStringLiteral("rcChannelContact");
        break;
    }
    if (ContactEditState == cetNewContact || ContactEditState == cetEditContact) {
        const TUserRightOper oper = ContactEditState == cetNewContact ? roInsert : roEdit;
        setTabReadOnly(false, !DM_ClientForm->CheckRight(baseRight, rtEdit, oper));
        setTabReadOnly(true, !DM_ClientForm->CheckRight(detailRight, rtEdit, oper));
    }
    PageControl1->setTabVisible(0, DM_ClientForm->CheckRight(baseRight, rtEdit, roReadOnly));
    PageControl1->setTabVisible(1, DM_ClientForm->CheckRight(detailRight, rtEdit, roReadOnly));

    KzDataSet *ds = DataSet();
    if (ds && ds->ReadOnly()) {
        for (TKzDBButtonEdit *box : {BE_Department, BE_Func, BE_Contact_Select1, BE_Contact_Select2}) {
            if (auto *button = box->findChild<QAction *>(QStringLiteral("ButtonEditButton")))
                button->setVisible(false);
        }
    }
}

void TContactEditForm::setTabReadOnly(bool detail, bool readOnly)
{
    for (const FieldControl &c : std::as_const(m_controls)) {
        if (c.detail != detail)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(c.editor))
            line->setReadOnly(readOnly);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(c.editor))
            memo->setReadOnly(readOnly);
        else if (auto *date = qobject_cast<QAbstractSpinBox *>(c.editor))
            date->setReadOnly(readOnly);
        else
            c.editor->setEnabled(!readOnly);
    }
}

QString TContactEditForm::LookupKeyField(const QString &key)
{
    static const QHash<QString, QString> fields = {
        {QStringLiteral("BE_Department"), QStringLiteral("Contact_Department")},
        {QStringLiteral("BE_Func"), QStringLiteral("Contact_Func")},
        {QStringLiteral("BE_Contact_Select1"), QStringLiteral("Contact_Select1")},
        {QStringLiteral("BE_Contact_Select2"), QStringLiteral("Contact_Select2")},
    };
    return fields.value(key);
}

void TContactEditForm::LookupButtonClick(QWidget *Sender)
{
    KzDataSet *ds = DataSet();
    auto *box = qobject_cast<QLineEdit *>(Sender);
    if (!ds || !ds->Active() || ds->ReadOnly() || !box || box->isReadOnly())
        return;
    const QString key = Sender->objectName().startsWith(QLatin1String("BE_"))
                            ? Sender->objectName()
                            : Sender->property("LookupItems").toString();
    const QString fieldName = LookupKeyField(key);
    if (fieldName.isEmpty())
        return;
    kzOpenLookupList(&ds->FieldByName(fieldName));
}

void TContactEditForm::OKClick()
{
    DoAction();
    accept();
}

void TContactEditForm::DoAction()
{
    TSetForm::DoAction();
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    for (const FieldControl &c : std::as_const(m_controls)) {
        const KzField *field = ds->FindField(c.field);
        if (!field || field->DataType() != KzFieldType::String)
            continue;
        kzCheckTextLength(field, c.label->text().isEmpty() ? label(c.field) : c.label->text(),
                          c.maxLength > 0 ? c.maxLength : field->Size());
    }
    if (ds->State() == KzDataSetState::Insert || ds->State() == KzDataSetState::Edit)
        ds->Post();
}

void TContactEditForm::CancelAction()
{
    TSetForm::CancelAction();
    KzDataSet *ds = DataSet();
    if (ds && ds->Active())
        ds->CancelUpdates();
}

void TContactEditForm::AddRemindClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const KzField &birthday = ds->FieldByName(QStringLiteral("Contact_Birthday"));
    if (birthday.IsNull())
        throw KzError(kzUiText(QStringLiteral("ContactForm_AddRemindError")));
    KzSchedulerServices::PartyKind kind = KzSchedulerServices::PartyKind::Customer;
    if (ContactType == ctProvide)
        kind = KzSchedulerServices::PartyKind::Provide;
    else if (ContactType == ctChannel)
        kind = KzSchedulerServices::PartyKind::Channel;
    const QString contact = ds->FieldByName(QStringLiteral("Contact_Name")).AsString();
    if (!KzSchedulerServices::AddBirthdayEvent(kind, QString(), QString(), QString(), ParentName, contact,
                                               birthday.AsDateTime().date()))
        throw KzError(kzUiText(QStringLiteral("ContactForm_NoCalendar")));
}
