/*
 * Asks for one region name and hands it to the Save callback set by the opener. The text is passed
 * on exactly as typed; Save refuses it by throwing, which skips both the success flag and the
 * closing. The opener therefore sets Save before OK can be pressed and reads Successed afterwards.
 */
#include "client/partners/SetChannelRegion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"

TSetChannelRegionForm::TSetChannelRegionForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetChannelRegionForm"));
    KzLabel1 = new QLabel(this);
    KzLabel1->setObjectName(QStringLiteral("KzLabel1"));
    RegionEdit = new TKzEdit(this);
    RegionEdit->setObjectName(QStringLiteral("RegionEdit"));
    RegionEdit->setMinimumWidth(240);
    KzLabel1->setBuddy(RegionEdit);
    // Both button pointers are null until this call; the layout and the connections below need
    // them.
    kzMakeOkCancel(this, KzButton1, KzButton2);

    auto *field = new QHBoxLayout;
    field->addWidget(KzLabel1);
    field->addWidget(RegionEdit, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(KzButton1);
    buttons->addWidget(KzButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog keeps to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    InitUI();
}

void TSetChannelRegionForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetChannelRegionForm_Caption")));
    KzLabel1->setText(kzUiText(QStringLiteral("SetChannelRegionForm_Label")));
    KzButton1->setText(kzUiText(QStringLiteral("SetChannelRegionForm_Button1")));
    KzButton2->setText(kzUiText(QStringLiteral("SetChannelRegionForm_Button2")));
}

void TSetChannelRegionForm::KzButton1Click()
{
    // Calling an empty std::function would throw, so an unset Save is skipped.
    if (Save)
        Save(RegionEdit->text());
    Successed = true;
    accept();
}
