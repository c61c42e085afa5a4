/*
 * Edits one operator row of the rights data module through three chained lists and a bound tick
 * box. Choosing a department refills the user list, choosing a user copies his fields and leads on
 * to the group, and a group writes its key and name; each handler calls the next one directly.
 * What counts is the module's UserDataSet row, not the boxes, which are only filled from the
 * module's data sets. m_quiet mutes the lists' signals while the code itself changes a selection.
 * OK and cancel run the base class's step first and then the module's.
 */
#include "client/admin/RightUserEdit.h"

#include "client/admin/RightDM.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

TRightUserEditForm::TRightUserEditForm(TRightDMForm *module, QWidget *AOwner) : KzFieldForm(AOwner), DM(module)
{
    setObjectName(QStringLiteral("RightUserEditForm"));
    setButtonKeys(QStringLiteral("RightForm_UserEditButton1"), QStringLiteral("RightForm_UserEditButton2"));
    DataSource1->setDataSet(&DM->UserDataSet);
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);
    const auto combo = [](const char *name, const char *captionKey, TKzComboBox *&box) {
        box = new TKzComboBox;
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(220);
        auto *label = new TKzLabel(kzUiText(QString::fromLatin1(captionKey)));
        label->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name));
        return KzLayouting::Field(KzLayouting::align(label, Qt::AlignRight), box);
    };
    KzDBCheckBox1 = new TKzDBCheckBox;
    KzDBCheckBox1->setObjectName(QStringLiteral("KzDBCheckBox1"));
    // The tick box stands under the boxes, its caption on itself.
    layOutPage(page,
               KzLayouting::Grid{combo("KzComboBox1", "RightForm_UserEditDepartment", KzComboBox1),
                                 combo("KzComboBox2", "RightForm_UserEditUserName", KzComboBox2),
                                 combo("KzComboBox3", "RightForm_UserEditRightGroup", KzComboBox3),
                                 KzLayouting::Stretch{},
                                 tickBox(QStringLiteral("Right_UserRight_IsForbid"), KzDBCheckBox1,
                                         QStringLiteral("RightForm_UserEditIsForbid"))}
                   .wrap(2));
    bindFields();

    // The department and group names, in row order; nothing chosen yet.
    {
        const KzScopedFlag quiet(m_quiet);
        QStringList names;
        FillStringsFromField(DM->DepartmentList, names, QStringLiteral("fieldvalue"));
        KzComboBox1->addItems(names);
        FillStringsFromField(DM->RightModuleDataSet, names, QStringLiteral("Right_Module_Name"));
        KzComboBox3->addItems(names);
        // QComboBox selects its first item when items are added to an empty box, so the empty
        // choice has to be set by hand.
        for (TKzComboBox *box : {KzComboBox1, KzComboBox2, KzComboBox3})
            box->setCurrentIndex(-1);
    }

    connect(KzComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            kzRunCommand([this] { KzComboBox1PropertiesChange(); });
    });
    connect(KzComboBox2, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            kzRunCommand([this] { KzComboBox2PropertiesChange(); });
    });
    connect(KzComboBox3, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            kzRunCommand([this] { KzComboBox3PropertiesChange(); });
    });
    InitUI();
}

void TRightUserEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("RightForm_UserEditCaption")));
}

void TRightUserEditForm::quietlySelect(TKzComboBox *box, const QString &text)
{
    const KzScopedFlag quiet(m_quiet);
    // findText gives -1 for a text that is not in the list, so an unknown name clears the
    // selection just as an empty one does. The match respects case: "Sales" does not select
    // "sales".
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void TRightUserEditForm::setOperatorField(const QString &field, const QVariant &value)
{
    KzDataSet &row = DM->UserDataSet;
    // One pass through the chain writes up to six fields. Only the first write opens the row for
    // editing; the others join that edit, so OK or cancel later settles them together.
    if (!kzEditing(row))
        row.Edit();
    row.FieldByName(field).setValue(value);
}

void TRightUserEditForm::SelectOperator()
{
    // The signal stays muted and the handler is called by hand, so the chain runs exactly once,
    // even when the list already showed this department.
    quietlySelect(KzComboBox1, kzFieldText(DM->UserDataSet, QStringLiteral("DepartmentName")));
    KzComboBox1PropertiesChange();
}

// Rebuilds the user list for the chosen department, writes the department into the operator row
// and then carries on with the user.
void TRightUserEditForm::KzComboBox1PropertiesChange()
{
    const QString department = KzComboBox1->currentText();
    {
        const KzScopedFlag quiet(m_quiet);
        KzComboBox2->clear();
        const KzDataSet &users = DM->UserList;
        const int name = users.fieldIndex(QStringLiteral("User_Name"));
        const int dept = users.fieldIndex(QStringLiteral("DepartmentName"));
        // A missing column has index -1, which ends the loop before its first row and leaves the
        // list empty.
        for (int r = 0; name >= 0 && dept >= 0 && r < users.RecordCount(); ++r)
            if (users.valueAt(r, dept).toString() == department)
                KzComboBox2->addItem(users.valueAt(r, name).toString());
        KzComboBox2->setCurrentIndex(-1);
    }
    // Without a choice the current text is empty, and writing it would wipe the department stored
    // in the row.
    if (KzComboBox1->currentIndex() >= 0)
        setOperatorField(QStringLiteral("DepartmentName"), department);
    // The operator's user stays chosen when he is of this department.
    quietlySelect(KzComboBox2, kzFieldText(DM->UserDataSet, QStringLiteral("User_Name")));
    // Called directly, because the quiet selection above did not run the list's handler.
    KzComboBox2PropertiesChange();
}

void TRightUserEditForm::KzComboBox2PropertiesChange()
{
    const QString userName = KzComboBox2->currentText();
    if (KzComboBox2->currentIndex() < 0 || userName.isEmpty())
        return;
    // The user is searched by row number with valueAt, so the list's current record plays no part
    // here.
    const KzDataSet &users = DM->UserList;
    const int name = users.fieldIndex(QStringLiteral("User_Name"));
    int found = -1;
    for (int r = 0; name >= 0 && r < users.RecordCount() && found < 0; ++r)
        if (users.valueAt(r, name).toString() == userName)
            found = r;
    if (found < 0)
        return;
    for (const char *field : {"User_ID", "User_Name", "User_IsSystem"}) {
        const QString f = QString::fromLatin1(field);
        setOperatorField(f, users.valueAt(found, users.fieldIndex(f)));
    }
    // The group comes from the operator row, not from the user, so changing the user keeps the
    // group already chosen.
    quietlySelect(KzComboBox3, kzFieldText(DM->UserDataSet, QStringLiteral("Right_Module_Name")));
    KzComboBox3PropertiesChange();
}

void TRightUserEditForm::KzComboBox3PropertiesChange()
{
    const QString groupName = KzComboBox3->currentText();
    if (KzComboBox3->currentIndex() < 0 || groupName.isEmpty())
        return;
    // Looked up without changing the current group.
    const KzDataSet &groups = DM->RightModuleDataSet;
    const int name = groups.fieldIndex(QStringLiteral("Right_Module_Name"));
    const int id = groups.fieldIndex(QStringLiteral("Right_Module_ID"));
    for (int r = 0; name >= 0 && id >= 0 && r < groups.RecordCount(); ++r)
        if (groups.valueAt(r, name).toString() == groupName) {
            setOperatorField(QStringLiteral("Right_Module_ID"), groups.valueAt(r, id));
            // The name is stored beside the key because the user handler reads it back from the
            // row to select the group again.
            setOperatorField(QStringLiteral("Right_Module_Name"), groupName);
            return;
        }
}

void TRightUserEditForm::DoAction()
{
    // An exception in the base step leaves UpdateRightUser uncalled.
    KzFieldForm::DoAction();
    DM->UpdateRightUser();
}

void TRightUserEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    DM->CancelRightUser();
}
