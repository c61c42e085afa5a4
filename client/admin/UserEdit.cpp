/*
 * Builds the edit dialogs for a user and for a department over the module's own datasets, so the
 * bound editors work on the very row that the module appended or opened for editing. OK runs
 * DoAction, which calls the module's update method, and Cancel runs CancelAction, which has the
 * module undo the row. The boxes for sex and department are not bound: they are filled from the
 * row by code, and a choice is copied back by hand. While they are being filled, m_filling keeps
 * those changes from being written to the row.
 */
#include "client/admin/UserEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <memory>

#include "client/admin/UserDM.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzScopedFlag.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

namespace {

// A field's name follows this prefix, as in "UserForm_User_Mail", so the grid's columns and these
// labels share their texts.
const QString kUserEditKey = QStringLiteral("UserForm_");

} // namespace

void TUserEditForm::buildBasePage()
{
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    QWidget *base = addPage(QStringLiteral("TabBase"));
    DBEdit_User_Name = kzNamed(new TKzDBEdit, QStringLiteral("DBEdit_User_Name"));
    Edit_User_Sex = kzNamed(new TKzComboBox, QStringLiteral("Edit_User_Sex"));
    Edit_Department = kzNamed(new TKzComboBox, QStringLiteral("Edit_Department"));
    KzDBButtonEdit1 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit1"));
    auto *sexLabel = kzNamed(new TKzLabel, QStringLiteral("Label_User_Sex"));
    // The sex and department boxes have no bound field, so their labels are made and captioned
    // here.
    sexLabel->setText(kzUiText(kUserEditKey + f("User_Sex")));
    auto *departmentLabel = kzNamed(new TKzLabel, QStringLiteral("Label_Department"));
    departmentLabel->setText(kzUiText(QStringLiteral("UserForm_Department")));
    using namespace KzLayouting;
    Grid grid = Grid{labelled(f("User_Name"), DBEdit_User_Name, kUserEditKey + f("User_Name")),
                     Field(align(sexLabel, Qt::AlignRight), Edit_User_Sex),
                     Field(align(departmentLabel, Qt::AlignRight), Edit_Department),
                     labelled(f("Duty"), KzDBButtonEdit1, kUserEditKey + f("Duty"))};
    // The order of this list is the order on the page, two fields to a row, so an inserted field
    // shifts those behind it.
    const QList<std::pair<const char *, QWidget *>> rows = {
        {"User_Birthday", new TKzDBDateEdit}, {"User_InDate", new TKzDBDateEdit},  {"User_PhoneWork", new TKzDBEdit},
        {"User_PhoneHome", new TKzDBEdit},    {"User_Mobile", new TKzDBEdit},      {"User_Mail", new TKzDBEdit},
        {"User_IDCard", new TKzDBEdit},       {"User_OutDate", new TKzDBDateEdit},
    };
    for (const auto &[field, editor] : rows) {
        editor->setObjectName(QStringLiteral("DBEdit_") + f(field));
        grid.addItem(labelled(f(field), editor, kUserEditKey + f(field)));
    }
    auto *address = kzNamed(new TKzDBEdit, QStringLiteral("DBEdit_User_Address"));
    grid.addItem(labelled(f("User_Address"), address, kUserEditKey + f("User_Address"), 0, 3));
    // Four cells make a row, label and editor twice; columns 1 and 3 hold the editors and share
    // the spare width.
    layOutPage(base, grid.wrap(4).columnStretch(1, 1).columnStretch(3, 1));
}

void TUserEditForm::buildCustomPage()
{
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    using namespace KzLayouting;
    QWidget *custom = addPage(QStringLiteral("TabCustom"));
    KzDBButtonEdit2 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit2"));
    KzDBButtonEdit3 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit3"));
    KzDBButtonEdit4 = kzNamed(new TKzDBButtonEdit, QStringLiteral("KzDBButtonEdit4"));
    const QList<std::pair<const char *, QWidget *>> customRows = {
        {"User_Custom1", new TKzDBEdit},         {"User_Select1", KzDBButtonEdit2},
        {"User_Custom2", new TKzDBEdit},         {"User_Select2", KzDBButtonEdit3},
        {"User_Custom3", new TKzDBEdit},         {"User_Select3", KzDBButtonEdit4},
        {"User_CustomDate1", new TKzDBDateEdit}, {"User_CustomDate2", new TKzDBDateEdit},
    };
    // The eight fields go two to a row and fill four rows. The stretch goes to row 8 / 2 + 1 = 5,
    // below them, and moves down as the list grows.
    Grid customGrid = Grid{};
    for (const auto &[field, editor] : customRows) {
        // The three button edits were named above and keep those names; the others are named after
        // their field.
        if (editor->objectName().isEmpty())
            editor->setObjectName(QStringLiteral("DBEdit_") + f(field));
        customGrid.addItem(labelled(f(field), editor, kUserEditKey + f(field)));
    }
    // An empty row under the fields takes the room left.
    layOutPage(
        custom,
        customGrid.wrap(4).rowStretch(int(customRows.size()) / 2 + 1, 1).columnStretch(1, 1).columnStretch(3, 1));
}

TUserEditForm::TUserEditForm(TUser_DM *module, QWidget *AOwner) : KzFieldForm(AOwner), DM(module)
{
    setObjectName(QStringLiteral("UserEditForm"));
    setButtonKeys(QStringLiteral("UserForm_UserEditButton1Caption"), QStringLiteral("UserForm_UserEditButton2Caption"));
    // Set before the pages are built and bound, so the editors meet the dataset that holds the
    // row.
    DataSource1->setDataSet(&DM->UserDataSet);
    const auto f = [](const char *name) { return QString::fromLatin1(name); };

    buildBasePage();
    buildCustomPage();

    // ---- the memo page
    QWidget *memoPage = addPage(QStringLiteral("TabMemo"));
    auto *memo = kzNamed(new TKzDBMemo, QStringLiteral("DBMemo_User_Memo"));
    layOutPage(memoPage, KzLayouting::Grid{labelled(f("User_Memo"), memo, QString())});
    memo->setMinimumHeight(160);

    // ---- below the pages
    DBCheckBox_User_Mgr = kzNamed(new TKzDBCheckBox, QStringLiteral("DBCheckBox_User_Mgr"));
    buttonRow()->insertWidget(0, DBCheckBox_User_Mgr);
    addFieldOutsideGrid(f("User_Mgr"), DBCheckBox_User_Mgr, kUserEditKey + f("User_Mgr"));
    // Comes after the last editor is declared, including the check box that stands outside the
    // pages.
    bindFields();

    fillSexes();
    fillDepartments();
    // Connected after the first fill. The later fills in FormShow do raise this signal, and
    // DepartmentChanged ignores them by m_filling.
    connect(Edit_Department, &QComboBox::currentIndexChanged, this,
            [this] { kzRunCommand([this] { DepartmentChanged(); }); });
    connect(Edit_User_Sex, &QComboBox::currentIndexChanged, this, [this] {
        // Lets through nothing but a real choice: no change made while filling, none without a row
        // in edit state, and no index -1, which means that nothing is chosen.
        if (m_filling || !kzEditing(DM->UserDataSet) || Edit_User_Sex->currentIndex() < 0)
            return;
        DM->UserDataSet.FieldByName(QStringLiteral("User_Sex")).setAsString(Edit_User_Sex->currentText());
    });
    const QList<std::pair<TKzDBButtonEdit *, QString>> lookups = {{KzDBButtonEdit1, f("Duty")},
                                                                  {KzDBButtonEdit2, f("User_Select1")},
                                                                  {KzDBButtonEdit3, f("User_Select2")},
                                                                  {KzDBButtonEdit4, f("User_Select3")}};
    // Captures the field name by value, because the loop's variables are gone when the button is
    // clicked.
    for (const auto &[box, field] : lookups)
        kzConnectCommand(box, &TKzButtonEdit::ButtonClick, this, [this, field] { LookupClick(field); });
    // Runs last because it sets the texts of tabs that must exist by then. Called from a
    // constructor, it resolves to this class's version, not to one of a derived class.
    InitUI();
}

void TUserEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("UserForm_UserEditCapion")));
    // The indexes follow the order of the addPage calls: base, custom, memo. A page added between
    // them shifts these numbers.
    PageControl1->setTabText(0, kzUiText(QStringLiteral("UserForm_TabBase")));
    PageControl1->setTabText(1, kzUiText(QStringLiteral("UserForm_TabCustom")));
    PageControl1->setTabText(2, kzUiText(QStringLiteral("UserForm_TabMemo")));
}

void TUserEditForm::fillSexes()
{
    // A combo box makes its first item current when items are added to an empty box. Without the
    // flag, that would write the first sex into a row in edit state during a refill.
    const KzScopedFlag filling(m_filling);
    Edit_User_Sex->clear();
    Edit_User_Sex->addItems(
        {kzUiText(QStringLiteral("Address_ListEditFom_Sex1")), kzUiText(QStringLiteral("Address_ListEditFom_Sex2"))});
    // The row stores the caption itself, so it is found by text. An empty value or a text that
    // matches neither item gives -1, and the box shows no choice.
    Edit_User_Sex->setCurrentIndex(Edit_User_Sex->findText(kzFieldText(DM->UserDataSet, QStringLiteral("User_Sex"))));
}

void TUserEditForm::fillDepartments()
{
    // The names of the module's departments; the box starts on the row's.
    const KzScopedFlag filling(m_filling);
    Edit_Department->clear();
    const KzDataSet &departments = DM->DepartmentDataSet;
    // Both indexes stay -1 while the dataset is closed, and the box is then left empty.
    const int id = departments.Active() ? departments.fieldIndex(QStringLiteral("lookup_id")) : -1;
    const int name = departments.Active() ? departments.fieldIndex(QStringLiteral("fieldvalue")) : -1;
    // Reads by row number and so leaves the dataset's current row alone, which the module's
    // CurrentDepartmentId depends on. The name is what shows; the lookup_id goes along as the
    // item's data.
    if (id >= 0 && name >= 0)
        for (int r = 0; r < departments.RecordCount(); ++r)
            Edit_Department->addItem(departments.valueAt(r, name).toString(), departments.valueAt(r, id));
    // The user's Department field holds an id, so the search goes by item data. For a new user
    // without a department it gives -1, and nothing is preselected.
    Edit_Department->setCurrentIndex(
        Edit_Department->findData(kzFieldText(DM->UserDataSet, QStringLiteral("Department"))));
}

void TUserEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    // The row may have changed since the dialog was made (a new user).
    fillSexes();
    fillDepartments();
    PageControl1->setCurrentIndex(0);
    DBEdit_User_Name->setFocus();
}

void TUserEditForm::DepartmentChanged()
{
    if (m_filling || !kzEditing(DM->UserDataSet) || Edit_Department->currentIndex() < 0)
        return;
    // Stores the lookup_id kept with the item, not the name shown, since the user query selects by
    // that id.
    DM->UserDataSet.FieldByName(QStringLiteral("Department")).setAsString(Edit_Department->currentData().toString());
}

void TUserEditForm::LookupClick(const QString &field)
{
    // The lookup form receives the field itself to work on, so the row must be in edit state
    // before it opens.
    if (!kzEditing(DM->UserDataSet))
        DM->UserDataSet.Edit();
    // The pointer deletes the form when this method returns, so the field's address handed over
    // below is not kept beyond the call.
    std::unique_ptr<TLookupForm> lookup(CreateForm<TLookupForm>(this));
    lookup->setLookupFieldName(field);
    lookup->setLookupField(&DM->UserDataSet.FieldByName(field));
    lookup->exec();
}

void TUserEditForm::DoAction()
{
    KzFieldForm::DoAction();
    // Has to stand before UpdateUser, which posts the row and sends it to the server.
    checkTextLengths();
    DM->UpdateUser();
}

void TUserEditForm::CancelAction()
{
    KzFieldForm::CancelAction();
    // Also drops the right rows that AppendUser posted for a new user, not just the user row.
    DM->CancelUser();
}

// ------------------------------------------------------------------ department

TDepartmentEditFom::TDepartmentEditFom(TUser_DM *module, QWidget *AOwner) : KzFieldForm(AOwner), DM(module)
{
    setObjectName(QStringLiteral("DepartmentEditFom"));
    setButtonKeys(QStringLiteral("UserForm_DepartmentButton1Caption"),
                  QStringLiteral("UserForm_DepartmentButton2Caption"));
    DataSource1->setDataSet(&DM->DepartmentDataSet);
    QWidget *page = addPage(QStringLiteral("TabBase"));
    // There is a single page, so the tab bar hides itself.
    PageControl1->setTabBarAutoHide(true);
    KzDBEdit1 = kzNamed(new TKzDBEdit, QStringLiteral("KzDBEdit1"));
    KzDBEdit1->setMinimumWidth(220);
    // The name is the one field to fill in; AppendDepartment has already set the key and the
    // fieldname of a new row.
    layOutPage(page,
               KzLayouting::Form{
                   labelled(QStringLiteral("fieldvalue"), KzDBEdit1, QStringLiteral("UserForm_DepartmentCaption"))});
    bindFields();
    InitUI();
}

void TDepartmentEditFom::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("UserForm_DepartmentCaption")));
}

void TDepartmentEditFom::DoAction()
{
    KzFieldForm::DoAction();
    // An empty or taken name makes this throw before the row is posted, so the typed text is still
    // there to correct.
    DM->UpdateDepartment();
}

void TDepartmentEditFom::CancelAction()
{
    KzFieldForm::CancelAction();
    // The module calls the same method again once the dialog has closed; by then it finds nothing
    // left to undo.
    DM->CancelDepartment();
}
