/*
 * Edits one product type's name directly in the product module's shared Product_TypeDataSet, so
 * what the user types goes into the caller's row and not into a copy. The caller opens the row in
 * insert or edit state first; OK then runs DoAction(), which saves through the module, and closes
 * the dialog, while Cancel goes through reject().
 */
#include "client/products/SetProductType.h"

#include <QLabel>
#include <QPushButton>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/products/ProductManagerDM.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"

TSetProductTypeForm::TSetProductTypeForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetProductTypeForm"));
    Label1 = new TKzLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit_Product_Type_Name = new TKzDBEdit(this);
    Edit_Product_Type_Name->setObjectName(QStringLiteral("Edit_Product_Type_Name"));
    Edit_Product_Type_Name->setMinimumWidth(240);
    Label1->setBuddy(Edit_Product_Type_Name);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{
        Row{Label1, stretch(Edit_Product_Type_Name, 1)},
        Row{Stretch{}, KzButton1, KzButton2},
    }
        .fixedSize()
        .attachTo(this);

    // The module's list itself: the name goes into the row the caller opened.
    m_source = new KzDataSource(&TProductManagerDMForm::Instance()->Product_TypeDataSet, this);
    Edit_Product_Type_Name->setDataBinding(m_source, QStringLiteral("Product_Type_Name"));
    // accept() is reached only when DoAction() returns normally, so it has to stay second.
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Must come last: InitUI() sets texts on the label and both buttons, which have to exist by
    // then.
    InitUI();
}

void TSetProductTypeForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetProductTypeForm_Caption")));
    Label1->setText(kzUiText(QStringLiteral("SetProductTypeForm_Label1")));
    KzButton1->setText(kzUiText(QStringLiteral("SetProductTypeForm_KzButton1")));
    KzButton2->setText(kzUiText(QStringLiteral("SetProductTypeForm_KzButton2")));
}

void TSetProductTypeForm::DoAction()
{
    TSetForm::DoAction();
    // A duplicate name raises here and the dialog stays open as typed.
    TProductManagerDMForm::Instance()->SaveTypeData();
    // Set only once SaveTypeData() has returned, so a raised error leaves it false.
    Successed = true;
}

void TSetProductTypeForm::CancelAction()
{
    TSetForm::CancelAction();
    TProductManagerDMForm::Instance()->CancelTypeData();
}
