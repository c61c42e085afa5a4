/*
 * Lays out the dialog for a single courier, ties its boxes to the fields of a dataset that the
 * caller owns, and checks and saves the row on OK. kzShowExpressageEditor attaches the dataset,
 * runs the dialog modally and detaches it again. In between, DoAction writes the row or throws,
 * and CancelAction discards what is pending.
 */
#include "client/orders/ExpressageEdit.h"
#include "client/widgets/KzFormUtils.h"

#include <QLabel>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

TExpressageEditForm::TExpressageEditForm(QWidget *AOwner) : KzFieldForm(AOwner)
{
    setObjectName(QStringLiteral("ExpressageEditForm"));
    setButtonKeys(QStringLiteral("ExpressageEditForm_KzButton1"), QStringLiteral("ExpressageEditForm_KzButton2"));
    QWidget *page = addPage(QStringLiteral("TabBase"));
    // The dialog has a single page, so there is nothing to switch between.
    PageControl1->tabBar()->hide();
    Edit_Expressage_Name = kzNamed(new TKzDBEdit, "Edit_Expressage_Name");
    Edit_Expressage_Contact = kzNamed(new TKzDBEdit, "Edit_Expressage_Contact");
    Edit_Expressage_Phone = kzNamed(new TKzDBEdit, "Edit_Expressage_Phone");
    Edit_Expressage_Price = kzNamed(new TKzDBMemo, "Edit_Expressage_Price");
    Edit_Expressage_Memo = kzNamed(new TKzDBMemo, "Edit_Expressage_Memo");
    KzButton1->setDefault(true);

    // Derives the caption's text key from the field name: Expressage_Phone gives
    // ExpressageManagerForm_Expressage_Phone. A new field therefore needs a text under that key.
    const auto field = [this](const char *name, QWidget *box, Qt::Alignment captionAlignment = {}) {
        const QString field = QString::fromLatin1(name);
        return labelled(field, box, QStringLiteral("ExpressageManagerForm_") + field, 0, 1, captionAlignment);
    };
    using namespace KzLayouting;
    // For the two memos, which are several lines high: their captions stand level with the first
    // line. Rows 3 and 4 of the form, counted from 0, are these memos and share any extra height.
    const Qt::Alignment top = Qt::AlignTop | Qt::AlignRight;
    layOutPage(
        page,
        Form{field("Expressage_Name", Edit_Expressage_Name), field("Expressage_Contact", Edit_Expressage_Contact),
             field("Expressage_Phone", Edit_Expressage_Phone), field("Expressage_Price", Edit_Expressage_Price, top),
             field("Expressage_Memo", Edit_Expressage_Memo, top)}
            .columnStretch(1, 1)
            .rowStretch(3, 1)
            .rowStretch(4, 1));
    bindFields();
    Edit_Expressage_Name->setMinimumWidth(320);
    Edit_Expressage_Price->setMinimumHeight(100);
    Edit_Expressage_Memo->setMinimumHeight(70);
}

void TExpressageEditForm::InitUI()
{
    KzFieldForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExpressageEditForm_Caption")));
}

void TExpressageEditForm::FormShow(QObject *Sender)
{
    KzFieldForm::FormShow(Sender);
    InitUI();
}

// Every check comes before UpdateData and reports by throwing, so a refused row is not written.
// The focus is moved first, which leaves the user in the box to correct.
void TExpressageEditForm::DoAction()
{
    KzDataSet *ds = DataSet();
    if (!ds || !ds->Active())
        return;
    const QString name = kzFieldText(*ds, QStringLiteral("Expressage_Name"));
    // A name made only of blanks counts as empty.
    if (name.trimmed().isEmpty()) {
        Edit_Expressage_Name->setFocus();
        throw KzError(kzUiText(QStringLiteral("ExpressageEditForm_IsEmpty")));
    }
    // The second condition leaves out the row being edited. Without it, saving courier 7 with its
    // name unchanged would find courier 7 itself and be refused.
    const KzDataPacket others =
        DM_DataAccessForm->GetData(QStringLiteral("ExpressageManagerDM_ExpressageExisted"),
                                   {QStringLiteral("Expressage_Name"), QStringLiteral("Expressage_ID<>")},
                                   {name, kzFieldText(*ds, QStringLiteral("Expressage_ID"))});
    if (!others.rows.isEmpty()) {
        Edit_Expressage_Name->setFocus();
        throw KzError(kzUiText(QStringLiteral("ExpressageEditForm_IsExisted")));
    }
    checkTextLengths();
    DM_DataAccessForm->UpdateData(QStringLiteral("Expressage"), QStringLiteral("Expressage_ID"), {ds}, Logname);
}

void TExpressageEditForm::CancelAction()
{
    // DataSet() can be null when no dataset is attached, and then there is nothing to discard.
    if (KzDataSet *ds = DataSet())
        kzDiscardChanges(*ds);
}

void kzShowExpressageEditor(KzDataSet &DataSet)
{
    TExpressageEditForm *form = CreateForm<TExpressageEditForm>();
    form->DataSource1->setDataSet(&DataSet);
    form->exec();
    // deleteLater destroys the form only later, from the event loop, when the caller's dataset may
    // be gone already; detaching now keeps the form from holding on to it.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
