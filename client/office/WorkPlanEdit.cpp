/*
 * Builds the two edit dialogs for the work plan module's current plan row and current progress
 * row. Each constructor creates the boxes, lays them out and, when it is given a module, binds
 * them to fields of that module's data source, so dialog and module work on the same row. OK runs
 * DoAction(), which checks the text, writes it into the row, has the module save it and only then
 * accepts the dialog. CancelAction() discards what is unsaved. A failed save closes the dialog
 * only when the row is no longer being edited.
 */
#include "client/office/WorkPlanEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/KzDataSource.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/office/WorkPlanDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

// ---- the plan dialog

TWorkPlanEditForm::TWorkPlanEditForm(TWorkPlanDMForm *dm, QWidget *AOwner) : TOfficeEditForm(AOwner), DM(dm)
{
    setObjectName(QStringLiteral("WorkPlanEditForm"));
    Edit_Title = kzNewNamed<QLineEdit>(this, "Edit_Title");
    // QLineEdit cuts anything longer, so DoAction() gets at most 200 characters from this box.
    Edit_Title->setMaxLength(200);
    Edit_Owner = kzNewNamed<QLineEdit>(this, "Edit_Owner");
    Edit_Owner->setReadOnly(true);
    Edit_Date = kzNewNamed<QLineEdit>(this, "Edit_Date");
    Edit_Date->setReadOnly(true);
    Edit_StartDate = kzNewNamed<TKzDateEdit>(this, "Edit_StartDate");
    Edit_EndDate = kzNewNamed<TKzDateEdit>(this, "Edit_EndDate");
    Edit_WorkPlan_Review = kzNewNamed<QCheckBox>(this, "Edit_WorkPlan_Review");
    // A check box has no read-only mode as the line edits have, so it is disabled to show the mark
    // without letting the user change it.
    Edit_WorkPlan_Review->setEnabled(false);
    Edit_ReviewUser = kzNewNamed<QLineEdit>(this, "Edit_ReviewUser");
    Edit_ReviewUser->setReadOnly(true);
    Edit_Content = kzNewNamed<QPlainTextEdit>(this, "Edit_Content");
    Edit_Memo = kzNewNamed<QPlainTextEdit>(this, "Edit_Memo");
    // Has to come before buttonRow() places the buttons and InitUI() captions them.
    makeButtons();

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(captionLabel("WorkPlanForm_Title"), Edit_Title);
    auto *who = new QHBoxLayout;
    who->addWidget(Edit_Owner);
    who->addWidget(captionLabel("WorkPlanForm_WorkPlan_Date"));
    who->addWidget(Edit_Date);
    form->addRow(captionLabel("WorkPlanForm_Owner"), who);
    auto *period = new QHBoxLayout;
    period->addWidget(Edit_StartDate);
    period->addWidget(captionLabel("WorkPlanForm_EndDate"));
    period->addWidget(Edit_EndDate);
    form->addRow(captionLabel("WorkPlanForm_BeginDate"), period);
    auto *review = new QHBoxLayout;
    review->addWidget(Edit_WorkPlan_Review);
    review->addWidget(captionLabel("WorkPlanForm_ReviewUser"));
    review->addWidget(Edit_ReviewUser);
    // The empty label keeps the review row in line with the other fields; the check box carries
    // its own text, set in InitUI().
    form->addRow(QString(), review);
    form->addRow(captionLabel("WorkPlanForm_WorkPlan_Content"), Edit_Content);
    form->addRow(captionLabel("WorkPlanForm_Memo"), Edit_Memo);
    layout->addLayout(form);
    layout->addLayout(buttonRow());
    resize(560, 520);

    // Without a module the dialog is still built, with its boxes bound to nothing. The boxes must
    // exist by now, as each binding takes one.
    if (DM) {
        KzDataSource *source = DM->WorkPlanDataSource;
        new KzFieldBinding(Edit_Title, source, QStringLiteral("WorkPlan_Title"));
        new KzFieldBinding(Edit_Owner, source, QStringLiteral("WorkPlan_Owner"));
        new KzFieldBinding(Edit_Date, source, QStringLiteral("WorkPlan_Date"));
        new KzFieldBinding(Edit_StartDate, source, QStringLiteral("WorkPlan_BeginDate"));
        new KzFieldBinding(Edit_EndDate, source, QStringLiteral("WorkPlan_EndDate"));
        new KzFieldBinding(Edit_WorkPlan_Review, source, QStringLiteral("WorkPlan_Review"));
        new KzFieldBinding(Edit_ReviewUser, source, QStringLiteral("WorkPlan_ReviewUser"));
        new KzFieldBinding(Edit_Content, source, QStringLiteral("WorkPlan_Content"));
        new KzFieldBinding(Edit_Memo, source, QStringLiteral("WorkPlan_Memo"));
    }
    // A virtual call inside a constructor runs this class's version, even if a derived class
    // overrides it. It must follow the creation of the review box, whose text it sets.
    InitUI();
    Edit_Title->setFocus();
}

void TWorkPlanEditForm::InitUI()
{
    TSetForm::InitUI();
    setCaptions("WorkPlanEditForm_Caption", "WorkPlanEditForm_OK", "WorkPlanEditForm_Cancel");
    Edit_WorkPlan_Review->setText(kzUiText("WorkPlanForm_WorkPlan_Review"));
}

void TWorkPlanEditForm::DoAction()
{
    // Outer blanks are dropped before the test and the save: "  Audit " is stored as "Audit", and
    // a title of blanks alone is refused. That error is thrown before the row is touched and
    // before the guard exists, so the dialog is not rejected. Only the title is written here by
    // hand; period, content and remarks reach the row through their bindings.
    const QString title = Edit_Title->text().trimmed();
    if (title.isEmpty())
        throw KzError(kzUiText("WorkPlanForm_TitleEmpty"));
    // The subject as the box shows it, whether typed or set.
    DM->WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Title")).setAsString(title);
    {
        // Acts only when the block is left by an error. If the row is still being edited, the
        // dialog stays open with the user's input. The inner block ends the guard before
        // acceptSaved(), so a failure there does not run it.
        const KzRestoreOnFailure onFailure([&] {
            // A refused or failed save undid the row and read the list again:
            // there is nothing left to edit.
            if (!kzEditing(DM->WorkPlanDataSet))
                reject();
        });
        // A refusal arrives as an exception, which goes on to the caller once the guard has run.
        DM->SavePlan();
    }
    // Reached only when SavePlan() returned normally, so a dialog accepted here means a stored
    // plan.
    acceptSaved();
}

void TWorkPlanEditForm::CancelAction()
{
    // With no module there is no row behind the boxes and nothing to undo.
    if (DM)
        discardUnsaved(DM->WorkPlanDataSet);
}

// ---- the progress dialog

TWorkPlanProgressForm::TWorkPlanProgressForm(TWorkPlanDMForm *dm, QWidget *AOwner) : TOfficeEditForm(AOwner), DM(dm)
{
    setObjectName(QStringLiteral("WorkPlanProgressForm"));
    Edit_Owner = kzNewNamed<QLineEdit>(this, "Edit_Owner");
    Edit_Owner->setReadOnly(true);
    Edit_Date = kzNewNamed<QLineEdit>(this, "Edit_Date");
    Edit_Date->setReadOnly(true);
    Edit_WorkPlanProgress_Review = kzNewNamed<QCheckBox>(this, "Edit_WorkPlanProgress_Review");
    Edit_WorkPlanProgress_Review->setEnabled(false);
    Edit_Review = kzNewNamed<QLineEdit>(this, "Edit_Review");
    Edit_Review->setReadOnly(true);
    Edit_Content = kzNewNamed<QPlainTextEdit>(this, "Edit_Content");
    Edit_Estimate = kzNewNamed<QPlainTextEdit>(this, "Edit_Estimate");
    Edit_EstimateUser = kzNewNamed<QLineEdit>(this, "Edit_EstimateUser");
    // Shown through the binding only: DoAction() writes the content and the evaluation, but not
    // the evaluator.
    Edit_EstimateUser->setReadOnly(true);
    makeButtons();

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *who = new QHBoxLayout;
    who->addWidget(Edit_Owner);
    who->addWidget(captionLabel("WorkPlanForm_WorkPlanProgress_Date"));
    who->addWidget(Edit_Date);
    form->addRow(captionLabel("WorkPlanForm_WorkPlanProgress_User_Name"), who);
    auto *review = new QHBoxLayout;
    review->addWidget(Edit_WorkPlanProgress_Review);
    review->addWidget(captionLabel("WorkPlanForm_ProgressReviewUser"));
    review->addWidget(Edit_Review);
    form->addRow(QString(), review);
    form->addRow(captionLabel("WorkPlanForm_WorkPlanProgress_Content"), Edit_Content);
    form->addRow(captionLabel("WorkPlanForm_WorkPlanProgress_Estimate"), Edit_Estimate);
    form->addRow(captionLabel("WorkPlanForm_WorkPlanProgress_EstimateUser"), Edit_EstimateUser);
    layout->addLayout(form);
    layout->addLayout(buttonRow());
    resize(560, 460);

    // The same scheme as in the plan dialog, but on the progress data source, so the two dialogs
    // edit different rows of one module.
    if (DM) {
        KzDataSource *source = DM->ProgressDataSource;
        new KzFieldBinding(Edit_Owner, source, QStringLiteral("WorkPlanProgress_User_Name"));
        new KzFieldBinding(Edit_Date, source, QStringLiteral("WorkPlanProgress_Date"));
        new KzFieldBinding(Edit_WorkPlanProgress_Review, source, QStringLiteral("WorkPlanProgress_Review"));
        new KzFieldBinding(Edit_Review, source, QStringLiteral("WorkPlanProgress_ReviewUser"));
        new KzFieldBinding(Edit_Content, source, QStringLiteral("WorkPlanProgress_Content"));
        new KzFieldBinding(Edit_Estimate, source, QStringLiteral("WorkPlanProgress_Estimate"));
        new KzFieldBinding(Edit_EstimateUser, source, QStringLiteral("WorkPlanProgress_EstimateUser"));
    }
    InitUI();
    Edit_Content->setFocus();
}

void TWorkPlanProgressForm::InitUI()
{
    TSetForm::InitUI();
    setCaptions("WorkPlanProgressForm_Caption", "WorkPlanProgressForm_OK", "WorkPlanProgressForm_Cancel");
    Edit_WorkPlanProgress_Review->setText(kzUiText("WorkPlanForm_WorkPlanProgress_Review"));
}

void TWorkPlanProgressForm::DoAction()
{
    // Trimming serves the test alone. Content of blanks or line breaks only is refused, while
    // accepted content is stored as typed, outer blanks included, unlike the plan's title.
    if (Edit_Content->toPlainText().trimmed().isEmpty())
        throw KzError(kzUiText("WorkPlanForm_WorkPlanProgress_ContentEmpty"));
    DM->ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Content"))
        .setAsString(Edit_Content->toPlainText());
    // An empty evaluation is allowed. Both texts are written here directly, so the save does not
    // depend on when the bindings pass them on.
    DM->ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Estimate"))
        .setAsString(Edit_Estimate->toPlainText());
    {
        // The same rule as for the plan: after a failed save the dialog closes only if the entry
        // is no longer being edited.
        const KzRestoreOnFailure onFailure([&] {
            if (!kzEditing(DM->ProgressDataSet))
                reject();
        });
        DM->SaveProgress();
    }
    acceptSaved();
}

void TWorkPlanProgressForm::CancelAction()
{
    if (DM)
        discardUnsaved(DM->ProgressDataSet);
}
