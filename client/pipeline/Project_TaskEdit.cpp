/*
 * Edits the current row of a caller's task list in a modal dialog whose texts depend on the
 * manager type. kzShowProject_TaskEdit hands the form its data set, type, lookup handler and row
 * check before exec, and unlinks the data set afterwards. The constructor makes and binds the
 * boxes; the carrier is the one value that comes from a picker alone. On OK, DoAction runs the
 * caller's check on the row and then posts it, so the rules for a task stay with the caller.
 */
#include "client/pipeline/Project_TaskEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <memory>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/Select_User.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

TProject_TaskEditForm::TProject_TaskEditForm(QWidget *AOwner) : KzProjectDialog(AOwner)
{
    setObjectName(QStringLiteral("Project_TaskEditForm"));
    setButtonKeys(QStringLiteral("Project_TaskEdit_Button1"), QStringLiteral("Project_TaskEdit_Button2"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    PageControl1->setTabBarAutoHide(true);

    Edit_Project_Task_Name = kzNamed(new TKzDBEdit, QStringLiteral("Edit_Project_Task_Name"));
    Edit_Project_Task_State =
        newLookupBox(QStringLiteral("Edit_Project_Task_State"), QStringLiteral("BE_Project_Task_State"));
    Edit_Project_Task_Rate =
        newLookupBox(QStringLiteral("Edit_Project_Task_Rate"), QStringLiteral("BE_Project_Task_Rate"));
    Edit_User_Name = kzNamed(new TKzDBButtonEdit, QStringLiteral("Edit_User_Name"));
    // The task stores the carrier's key: a typed name would be lost, so the
    // carrier is only picked.
    Edit_User_Name->setReadOnly(true);
    Edit_Project_Task_BeginDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_Task_BeginDate"));
    Edit_Project_Task_EndDate = kzNamed(new TKzDBDateEdit, QStringLiteral("Edit_Project_Task_EndDate"));
    // Not one of the TKzDB boxes, yet it gets its field name in the layout below just as they do.
    Edit_Project_Task_Complete = kzNamed(new TKzComboBox, QStringLiteral("Edit_Project_Task_Complete"));
    kzMakePercentBox(Edit_Project_Task_Complete);
    Edit_Project_Task_IsEnd = kzNamed(new TKzDBCheckBox, QStringLiteral("Edit_Project_Task_IsEnd"));
    Edit_Project_Task_Memo = kzNamed(new TKzDBMemo, QStringLiteral("Edit_Project_Task_Memo"));
    KzButton1->setDefault(true);

    const QString key = QStringLiteral("ProjectManagerForm_Project_Task_");
    const auto f = [](const char *name) { return QString::fromLatin1(name); };
    using namespace KzLayouting;
    // Rows have four cells. The name fills row 0 with 1 + 3 cells, six boxes fill rows 1 to 3 in
    // pairs, and the memo fills row 4, which takes the spare height. The last row begins with a
    // Stretch where the others have a caption, followed by the tick box.
    layOutPage(page,
               Grid{kindField(f("Project_Task_Name"), Edit_Project_Task_Name, key + f("Name"), 3),
                    kindField(f("Project_Task_State"), Edit_Project_Task_State, key + f("State")),
                    kindField(f("Project_Task_Rate"), Edit_Project_Task_Rate, key + f("Rate")),
                    kindField(f("User_Name"), Edit_User_Name, key + f("User_Name")),
                    kindField(f("Project_Task_Complete"), Edit_Project_Task_Complete, key + f("Complete")),
                    kindField(f("Project_Task_BeginDate"), Edit_Project_Task_BeginDate, key + f("BeginDate")),
                    kindField(f("Project_Task_EndDate"), Edit_Project_Task_EndDate, key + f("EndDate")),
                    kindField(f("Project_Task_Memo"), Edit_Project_Task_Memo, key + f("Memo"), 3,
                              Qt::AlignTop | Qt::AlignRight),
                    Stretch{}, kindTickBox(f("Project_Task_IsEnd"), Edit_Project_Task_IsEnd, key + f("IsEnd"))}
                   .wrap(4)
                   .rowStretch(4, 1)
                   .columnStretch(1, 1)
                   .columnStretch(3, 1));
    bindFields();
    // The casts give the list one element type: a button edit and a date edit pointer would not
    // form a list together. All three boxes stand in column 1.
    for (QWidget *box : {static_cast<QWidget *>(Edit_Project_Task_State), static_cast<QWidget *>(Edit_User_Name),
                         static_cast<QWidget *>(Edit_Project_Task_BeginDate)})
        box->setMinimumWidth(170);
    Edit_Project_Task_Memo->setMinimumHeight(80);

    kzConnectCommand(Edit_User_Name, &TKzButtonEdit::ButtonClick, this, [this] { UserButtonClick(); });
    InitUI();
}

void TProject_TaskEditForm::InitUI()
{
    KzProjectDialog::InitUI();
    // Built from the current FManagerType, which the constructor's call sees before
    // kzShowProject_TaskEdit has set it.
    setWindowTitle(kzUiText(QStringLiteral("Project_TaskEdit") + KindSuffix(FManagerType) + QStringLiteral("Caption")));
}

void TProject_TaskEditForm::FormShow(QObject *Sender)
{
    KzProjectDialog::FormShow(Sender);
    Edit_Project_Task_Name->setFocus();
}

void TProject_TaskEditForm::UserButtonClick()
{
    KzDataSet *ds = DataSet();
    // There is no read-only test as in the other dialogs: the constructor makes this box read-only
    // to prevent typing, and such a test would turn every click away.
    if (!ds || !ds->Active())
        return;
    std::unique_ptr<TSelect_UserForm> picker(CreateForm<TSelect_UserForm>(this));
    // Key and name are passed together, so that the name shown and the User_ID stored belong to
    // the same user.
    picker->setUser_ID(ds->FindField(QStringLiteral("User_ID")));
    picker->setUser_Name(ds->FindField(QStringLiteral("User_Name")));
    // The search goes by key, not by the name shown; a task without a carrier skips it.
    const QString current = kzFieldText(*ds, QStringLiteral("User_ID"));
    if (!current.isEmpty())
        picker->LocateByUserID(current);
    picker->exec();
}

void TProject_TaskEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // The check is optional, and calling an empty one would fail. It runs before postRow, so a
    // check that throws leaves the row unposted.
    if (CheckTask)
        CheckTask(*ds);
    postRow();
}

void kzShowProject_TaskEdit(KzDataSet &DataSet, TManagerType ManagerType, KzEditLookupHandler EditLookup,
                            KzRowCheck CheckTask)
{
    std::unique_ptr<TProject_TaskEditForm> form(CreateForm<TProject_TaskEditForm>());
    form->DataSource1->setDataSet(&DataSet);
    form->setManagerType(ManagerType);
    form->EditLookup = std::move(EditLookup);
    // Has to be in place before exec, because DoAction looks for it while the dialog is running.
    form->CheckTask = std::move(CheckTask);
    form->exec();
    form->DataSource1->setDataSet(nullptr);
}
