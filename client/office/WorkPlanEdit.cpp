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
#include "client/core/KzUiText.h"
#include "client/office/WorkPlanDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFieldBinding.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

QLabel *workPlanEditLabel(QWidget *owner, const char *key)
{
    auto *l = new QLabel(owner);
    l->setProperty("captionKey", QString::fromLatin1(key));
    return l;
}

void workPlanEditSetLabelCaptions(QWidget *form)
{
    for (QLabel *l : form->findChildren<QLabel *>())
        if (const QString key = l->property("captionKey").toString(); !key.isEmpty())
            l->setText(kzUiText(key));
}

// Buttons at the bottom right.
QHBoxLayout *workPlanEditButtonRow(QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

bool editing(const KzDataSet &rows)
{
    return rows.State() == KzDataSetState::Insert || rows.State() == KzDataSetState::Edit;
}

} // namespace

// ---- the plan dialog

TWorkPlanEditForm::TWorkPlanEditForm(TWorkPlanDMForm *dm, QWidget *AOwner) : TSetForm(AOwner), DM(dm)
{
    setObjectName(QStringLiteral("WorkPlanEditForm"));
    Edit_Title = kzNewNamed<QLineEdit>(this, "Edit_Title");
    Edit_Title->setMaxLength(200);
    Edit_Owner = kzNewNamed<QLineEdit>(this, "Edit_Owner");
    Edit_Owner->setReadOnly(true);
    Edit_Date = kzNewNamed<QLineEdit>(this, "Edit_Date");
    Edit_Date->setReadOnly(true);
    Edit_StartDate = kzNewNamed<TKzDateEdit>(this, "Edit_StartDate");
    Edit_EndDate = kzNewNamed<TKzDateEdit>(this, "Edit_EndDate");
    Edit_WorkPlan_Review = kzNewNamed<QCheckBox>(this, "Edit_WorkPlan_Review");
    Edit_WorkPlan_Review->setEnabled(false);
    Edit_ReviewUser = kzNewNamed<QLineEdit>(this, "Edit_ReviewUser");
    Edit_ReviewUser->setReadOnly(true);
    Edit_Content = kzNewNamed<QPlainTextEdit>(this, "Edit_Content");
    Edit_Memo = kzNewNamed<QPlainTextEdit>(this, "Edit_Memo");
    Button_OK = kzNewNamed<QPushButton>(this, "Button_OK");
    Button_Cancel = kzNewNamed<QPushButton>(this, "Button_Cancel");

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_Title"), Edit_Title);
    auto *who = new QHBoxLayout;
    who->addWidget(Edit_Owner);
    who->addWidget(workPlanEditLabel(this, "WorkPlanForm_WorkPlan_Date"));
    who->addWidget(Edit_Date);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_Owner"), who);
    auto *period = new QHBoxLayout;
    period->addWidget(Edit_StartDate);
    period->addWidget(workPlanEditLabel(this, "WorkPlanForm_EndDate"));
    period->addWidget(Edit_EndDate);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_BeginDate"), period);
    auto *review = new QHBoxLayout;
    review->addWidget(Edit_WorkPlan_Review);
    review->addWidget(workPlanEditLabel(this, "WorkPlanForm_ReviewUser"));
    review->addWidget(Edit_ReviewUser);
    form->addRow(QString(), review);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_WorkPlan_Content"), Edit_Content);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_Memo"), Edit_Memo);
    layout->addLayout(form);
    layout->addLayout(workPlanEditButtonRow(Button_OK, Button_Cancel));
    connect(Button_OK, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DoAction(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(560, 520);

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
    InitUI();
    Edit_Title->setFocus();
}

void TWorkPlanEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText("WorkPlanEditForm_Caption"));
    workPlanEditSetLabelCaptions(this);
    Edit_WorkPlan_Review->setText(kzUiText("WorkPlanForm_WorkPlan_Review"));
    Button_OK->setText(kzUiText("WorkPlanEditForm_OK"));
    Button_Cancel->setText(kzUiText("WorkPlanEditForm_Cancel"));
}

void TWorkPlanEditForm::DoAction()
{
    const QString title = Edit_Title->text().trimmed();
    if (title.isEmpty())
        throw KzError(kzUiText("WorkPlanForm_TitleEmpty"));
    // The subject as the box shows it, whether typed or set.
    DM->WorkPlanDataSet.FieldByName(QStringLiteral("WorkPlan_Title")).setAsString(title);
    try {
        DM->SavePlan();
    } catch (...) {
        // A refused or failed save undid the row and read the list again:
        // there is nothing left to edit.
        if (!editing(DM->WorkPlanDataSet))
            reject();
        throw;
    }
    m_saved = true;
    accept();
}

void TWorkPlanEditForm::CancelAction()
{
    if (DM && DM->WorkPlanDataSet.Active())
        DM->WorkPlanDataSet.CancelUpdates();
}

// ---- the progress dialog

TWorkPlanProgressForm::TWorkPlanProgressForm(TWorkPlanDMForm *dm, QWidget *AOwner) : TSetForm(AOwner), DM(dm)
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
    Edit_EstimateUser->setReadOnly(true);
    Button_OK = kzNewNamed<QPushButton>(this, "Button_OK");
    Button_Cancel = kzNewNamed<QPushButton>(this, "Button_Cancel");

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *who = new QHBoxLayout;
    who->addWidget(Edit_Owner);
    who->addWidget(workPlanEditLabel(this, "WorkPlanForm_WorkPlanProgress_Date"));
    who->addWidget(Edit_Date);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_WorkPlanProgress_User_Name"), who);
    auto *review = new QHBoxLayout;
    review->addWidget(Edit_WorkPlanProgress_Review);
    review->addWidget(workPlanEditLabel(this, "WorkPlanForm_ProgressReviewUser"));
    review->addWidget(Edit_Review);
    form->addRow(QString(), review);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_WorkPlanProgress_Content"), Edit_Content);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_WorkPlanProgress_Estimate"), Edit_Estimate);
    form->addRow(workPlanEditLabel(this, "WorkPlanForm_WorkPlanProgress_EstimateUser"), Edit_EstimateUser);
    layout->addLayout(form);
    layout->addLayout(workPlanEditButtonRow(Button_OK, Button_Cancel));
    connect(Button_OK, &QPushButton::clicked, this, [this] { kzRunCommand([this] { DoAction(); }); });
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(560, 460);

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
    setWindowTitle(kzUiText("WorkPlanProgressForm_Caption"));
    workPlanEditSetLabelCaptions(this);
    Edit_WorkPlanProgress_Review->setText(kzUiText("WorkPlanForm_WorkPlanProgress_Review"));
    Button_OK->setText(kzUiText("WorkPlanProgressForm_OK"));
    Button_Cancel->setText(kzUiText("WorkPlanProgressForm_Cancel"));
}

void TWorkPlanProgressForm::DoAction()
{
    if (Edit_Content->toPlainText().trimmed().isEmpty())
        throw KzError(kzUiText("WorkPlanForm_WorkPlanProgress_ContentEmpty"));
    DM->ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Content"))
        .setAsString(Edit_Content->toPlainText());
    DM->ProgressDataSet.FieldByName(QStringLiteral("WorkPlanProgress_Estimate"))
        .setAsString(Edit_Estimate->toPlainText());
    try {
        DM->SaveProgress();
    } catch (...) {
        if (!editing(DM->ProgressDataSet))
            reject();
        throw;
    }
    m_saved = true;
    accept();
}

void TWorkPlanProgressForm::CancelAction()
{
    if (DM && DM->ProgressDataSet.Active())
        DM->ProgressDataSet.CancelUpdates();
}
