/*
 * Asks for one warehouse name and hands it back as text in Selected. The caller fills cb_Storage
 * before showing the dialog and reads Selected after it closes. OK stores the combo's text through
 * DoAction before closing, while the Cancel button empties Selected first.
 */
#include "client/products/Select_Storage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"

TSelect_StorageForm::TSelect_StorageForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("Select_StorageForm"));
    Label1 = new TKzLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cb_Storage = new TKzComboBox(this);
    cb_Storage->setObjectName(QStringLiteral("cb_Storage"));
    cb_Storage->setMinimumWidth(220);
    Label1->setBuddy(cb_Storage);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    auto *row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(cb_Storage, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    connect(KzButton2, &QPushButton::clicked, this, [this] {
        // Clears the name an earlier OK may have left in the same form object, so the caller does
        // not take it for a new choice.
        Selected.clear();
        reject();
    });
    InitUI();
}

void TSelect_StorageForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("CheckProductStorage_SelectStorage")));
    Label1->setText(kzUiText(QStringLiteral("CheckProductStorage_StorageName")));
    KzButton1->setText(kzUiText(QStringLiteral("CheckProductStorage_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("CheckProductStorage_Cancel")));
}

void TSelect_StorageForm::DoAction()
{
    TSetForm::DoAction();
    // With no entry chosen in the combo this is an empty text, the same value the Cancel button
    // leaves.
    Selected = cb_Storage->currentText();
}
