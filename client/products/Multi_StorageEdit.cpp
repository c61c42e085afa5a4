/*
 * Edits the name and memo of one warehouse row in a data set that the caller passes through
 * setDataSet. The boxes are bound to that row, so typing goes to the caller's data set and not to
 * a copy. OK runs DoAction, which checks the name, saves the row and keeps the name in
 * AProduct_Storage_Name. CancelAction takes back changes that were not saved.
 */
#include "client/products/Multi_StorageEdit.h"

#include <QLabel>
#include <QPushButton>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

TMulti_StorageEditForm::TMulti_StorageEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Multi_StorageEditForm"));
    DataSource1 = new KzDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    Label1 = new TKzLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new TKzLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    ed_Name = new TKzDBEdit(this);
    ed_Name->setObjectName(QStringLiteral("ed_Name"));
    ed_Name->setMinimumWidth(260);
    en_Memo = new TKzDBMemo(this);
    en_Memo->setObjectName(QStringLiteral("en_Memo"));
    en_Memo->setFixedHeight(90);
    Label1->setBuddy(ed_Name);
    Label2->setBuddy(en_Memo);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{
        Form{Field(Label1, ed_Name), Field(align(Label2, Qt::AlignTop | Qt::AlignRight), en_Memo)},
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .fixedSize()
        .attachTo(this);

    ed_Name->setDataBinding(DataSource1, QStringLiteral("Product_Storage_Name"));
    en_Memo->setDataBinding(DataSource1, QStringLiteral("Product_Storage_Memo"));
    // accept comes after DoAction on purpose: when a check or the save throws, it is skipped and
    // the dialog does not close as accepted.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Called from the constructor, so this class's own InitUI runs, even for an object of a
    // derived class.
    InitUI();
}

void TMulti_StorageEditForm::setDataSet(KzDataSet *dataSet)
{
    DataSource1->setDataSet(dataSet);
}

void TMulti_StorageEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("Multi_StorageEditForm_Caption")));
    Label1->setText(kzUiText(QStringLiteral("Multi_StorageEditForm_Label1")));
    Label2->setText(kzUiText(QStringLiteral("Multi_StorageEditForm_Label2")));
    KzButton1->setText(kzUiText(QStringLiteral("Multi_StorageEditForm_KzButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("Multi_StorageEditForm_KzButton2")));
}

void TMulti_StorageEditForm::DoAction()
{
    TSetForm::DoAction();
    KzDataSet *ds = DataSource1->DataSet();
    // Without an open data set there is nothing to check or save, and AProduct_Storage_Name keeps
    // its earlier value.
    if (!ds || !ds->Active())
        return;
    const QString name = kzFieldText(*ds, QStringLiteral("Product_Storage_Name"));
    if (name.trimmed().isEmpty())
        throw KzError(kzUiText(QStringLiteral("Multi_StorageEditForm_IsEmpty")));
    // The row's own ID is left out of the search. Otherwise saving a warehouse with only its memo
    // changed would find its own name and be refused as a duplicate.
    KzWhereParams where;
    where.add(QStringLiteral("Product_Storage_ID<>"), kzFieldText(*ds, QStringLiteral("Product_Storage_ID")));
    KzDataSet others;
    others.setData(DM_DataAccessForm->GetData(QStringLiteral("ProductManagerDMForm_GetMulti_StorageExisted"),
                                              where.Params, where.ParamValues, QStringLiteral("&Product_Storage_Name"),
                                              {kzQuotedLiteral(name)}));
    if (!others.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("Multi_StorageEditForm_Existed")));
    // Reached only after both checks have passed, so a blank or duplicate name is never sent to
    // the database.
    DM_DataAccessForm->UpdateData(QStringLiteral("Product_Storage"), QStringLiteral("Product_Storage_ID"), {ds},
                                  QString());
    // Set after the save, so a failed save does not leave a new name here.
    AProduct_Storage_Name = name;
}

void TMulti_StorageEditForm::CancelAction()
{
    TSetForm::CancelAction();
    // A data set that is missing, closed or without changes is left alone.
    KzDataSet *ds = DataSource1->DataSet();
    // A row whose save failed is posted but still pending: it goes too.
    if (ds && ds->Active() && (kzEditing(*ds) || ds->ChangeCount() > 0))
        ds->CancelUpdates();
}
