/*
 * Edits the current row of a caller's contact list in a modal dialog whose texts depend on the
 * manager type. kzShowProject_ContactEdit links the form to the data set, sets the type and the
 * lookup handler, and only then runs it. The constructor makes the boxes, pairs them with field
 * names in the layout and binds them. The two picker buttons write to the same row as the boxes,
 * and DoAction passes that row straight to postRow.
 */
#include "client/pipeline/Project_ContactEdit.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzCustomersServices.h"
#include "client/pipeline/ProjectDialogs.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"

TProject_ContactEditForm::TProject_ContactEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("Project_ContactEditForm"));
    setButtonKeys(QStringLiteral("Project_ContactEdit_Button1"), QStringLiteral("Project_ContactEdit_Button2"));
    // The tabs of the base form are not needed: one page holds every box.
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);

    Edit_Cust_Name = new TKzDBButtonEdit;
    Edit_Cust_Name->setObjectName(QStringLiteral("Edit_Cust_Name"));
    Edit_Contact_Name = new TKzDBButtonEdit;
    Edit_Contact_Name->setObjectName(QStringLiteral("Edit_Contact_Name"));
    Edit_Project_Contact_Duty =
        newLookupBox(QStringLiteral("Edit_Project_Contact_Duty"), QStringLiteral("BE_Project_Contact_Duty_Chance"));
    Edit_Project_Contact_Role =
        newLookupBox(QStringLiteral("Edit_Project_Contact_Role"), QStringLiteral("BE_Project_Contact_Role_Chance"));
    Edit_Project_Contact_State =
        newLookupBox(QStringLiteral("Edit_Project_Contact_State"), QStringLiteral("BE_Project_Contact_State_Chance"));
    Edit_Project_Contact_Memo = new TKzDBMemo;
    Edit_Project_Contact_Memo->setObjectName(QStringLiteral("Edit_Project_Contact_Memo"));
    // Enter presses KzButton1 unless the focused control takes the key itself, as a multi-line
    // memo does for a new line.
    KzButton1->setDefault(true);

    const QString key = QStringLiteral("ProjectManagerForm_");
    // Adds the common key prefix: the part "Contact_Duty" becomes ProjectManagerForm_Contact_Duty.
    // The field name is passed separately because the two differ, here Project_Contact_Duty. The
    // lambda captures by reference and is used only within this constructor.
    const auto field = [&](const char *name, QWidget *box, const char *part, Qt::Alignment captionAlignment = {}) {
        return kindField(QString::fromLatin1(name), box, key + QString::fromLatin1(part), 1, captionAlignment);
    };
    // Six rows, numbered from 0, put the memo in row 5, the one that takes spare height;
    // rowStretch must change when a row is added above it.
    layOutPage(page,
               KzLayouting::Form{field("Cust_Name", Edit_Cust_Name, "Cust_Name"),
                                 field("Contact_Name", Edit_Contact_Name, "Contact_Name"),
                                 field("Project_Contact_Duty", Edit_Project_Contact_Duty, "Contact_Duty"),
                                 field("Project_Contact_Role", Edit_Project_Contact_Role, "Contact_Role"),
                                 field("Project_Contact_State", Edit_Project_Contact_State, "Contact_State"),
                                 field("Project_Contact_Memo", Edit_Project_Contact_Memo, "Contact_Memo",
                                       Qt::AlignTop | Qt::AlignRight)}
                   .rowStretch(5, 1)
                   .columnStretch(1, 1));
    bindFields();
    Edit_Cust_Name->setMinimumWidth(300);
    Edit_Project_Contact_Memo->setMinimumHeight(80);

    kzConnectCommand(Edit_Cust_Name, &TKzButtonEdit::ButtonClick, this, [this] { CustomerButtonClick(); });
    kzConnectCommand(Edit_Contact_Name, &TKzButtonEdit::ButtonClick, this, [this] { ContactButtonClick(); });
    InitUI();
}

void TProject_ContactEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    // The key is joined without separators, so whatever stands between the form name and Caption
    // has to come from KindSuffix. The title uses FManagerType as it is at this call; a later
    // change of type shows only once InitUI runs again.
    setWindowTitle(
        kzUiText(QStringLiteral("Project_ContactEdit") + KindSuffix(FManagerType) + QStringLiteral("Caption")));
}

void TProject_ContactEditForm::FormShow(QObject *Sender)
{
    KzProjectDialog::FormShow(Sender);
    // The focus starts on the contact, although the customer is the first box of the page.
    Edit_Contact_Name->setFocus();
}

void TProject_ContactEditForm::CustomerButtonClick()
{
    KzDataSet *ds = DataSet();
    // Without an open data set there is no row to write to, and a read-only box must not be
    // changed by way of its field.
    if (!ds || !ds->Active() || Edit_Cust_Name->isReadOnly())
        return;
    KzCustomersFace::get().SelectCustomer(nullptr, ds->FindField(QStringLiteral("Cust_Name")));
}

void TProject_ContactEditForm::ContactButtonClick()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active() || Edit_Contact_Name->isReadOnly())
        return;
    // Both fields belong to the same row, so a customer picked or typed just before is the one the
    // contact picker is given.
    KzCustomersFace::get().SelectContact(nullptr, ds->FindField(QStringLiteral("Cust_Name")), nullptr,
                                         ds->FindField(QStringLiteral("Contact_Name")));
}

void TProject_ContactEditForm::DoAction()
{
    postRow();
}

void kzShowProject_ContactEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup)
{
    std::unique_ptr<TProject_ContactEditForm> form(CreateForm<TProject_ContactEditForm>());
    form->DataSource1->setDataSet(&DataSet);
    // The type is set before exec, so that it is known when the dialog comes up; the constructor
    // had to run without it.
    form->setManagerType(ManagerType);
    form->EditLookup = std::move(EditLookup);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}
