/*
 * Lets the user pick a sound file and either a number of plays or endless looping. The constructor
 * builds and connects the widgets, and InitUI fills in the translated texts. OKClick checks the
 * entries and copies them to FileName and loop, then sets IsPost; until it succeeds those members
 * keep their old values. The file comes from typing or from the "..." button, which asks an
 * installed picker function first and otherwise opens the system's file dialog.
 */
#include "client/widgets/MusicForm.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"

namespace {

// One picker shared by all the dialogs of the process. As a function-local static it is created on
// first use, and it starts empty, which means the normal file dialog.
TMusicForm::FilePicker &filePicker()
{
    static TMusicForm::FilePicker picker;
    return picker;
}

} // namespace

// The picker stays in force for later dialogs too; passing an empty function brings the file
// dialog back.
void TMusicForm::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

// Starts in counting mode with one play. The object names given to the labels and the group box
// are needed by InitUI, which is called last.
TMusicForm::TMusicForm(QWidget *AOwner) : TRootForm(AOwner)
{
    setObjectName(QStringLiteral("MusicForm"));
    FileEdit = new QLineEdit(this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setMinimumWidth(260);
    FileButton = new QToolButton(this);
    FileButton->setObjectName(QStringLiteral("FileButton"));
    FileButton->setText(QStringLiteral("..."));
    PlayCount = new QRadioButton(this);
    PlayCount->setObjectName(QStringLiteral("PlayCount"));
    PlayCount->setChecked(true);
    CountEdit = new QLineEdit(QStringLiteral("1"), this);
    CountEdit->setObjectName(QStringLiteral("CountEdit"));
    // Up to four digits. An empty box is allowed while typing and is caught in OKClick when
    // counting is chosen.
    CountEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), CountEdit));
    CountEdit->setMaximumWidth(60);
    PlayLoop = new QRadioButton(this);
    PlayLoop->setObjectName(QStringLiteral("PlayLoop"));
    bn_OK = new QPushButton(this);
    bn_OK->setObjectName(QStringLiteral("bn_OK"));
    bn_OK->setDefault(true);
    bn_Cancel = new QPushButton(this);
    bn_Cancel->setObjectName(QStringLiteral("bn_Cancel"));

    auto *fileLabel = new QLabel(this);
    fileLabel->setObjectName(QStringLiteral("FileLabel"));
    auto *timesLabel = new QLabel(this);
    timesLabel->setObjectName(QStringLiteral("TimesLabel"));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(FileButton);
    // Both radio buttons end up as children of this box through its layout. Radio buttons with the
    // same parent exclude each other, so ticking one clears the other.
    auto *repeat = new QGroupBox(this);
    repeat->setObjectName(QStringLiteral("GroupRepeat"));
    auto *repeatLayout = new QGridLayout(repeat);
    repeatLayout->addWidget(PlayCount, 0, 0);
    repeatLayout->addWidget(CountEdit, 0, 1);
    repeatLayout->addWidget(timesLabel, 0, 2);
    repeatLayout->setColumnStretch(3, 1);
    repeatLayout->addWidget(PlayLoop, 1, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(repeat);
    layout->addLayout(buttons);
    // A small dialog: its size follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The count has no meaning while looping, so its box follows the state of PlayCount. Both
    // start on, so nothing has to be set at the beginning.
    connect(PlayCount, &QRadioButton::toggled, CountEdit, &QWidget::setEnabled);
    connect(FileButton, &QToolButton::clicked, this, [this] {
        const QString file = filePicker() ? filePicker()()
                                          : QFileDialog::getOpenFileName(this, kzUiText("MusicForm_ChooseFile"),
                                                                         FileEdit->text(), QStringLiteral("*.*"));
        // An empty name means that the choice was cancelled; the path already in the box is kept.
        if (!file.isEmpty())
            FileEdit->setText(file);
    });
    connect(bn_OK, &QPushButton::clicked, this, [this] { OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    InitUI();
}

// Finds the labels and the group box by object name without a null check, so those names must
// match the ones set in the constructor.
void TMusicForm::InitUI()
{
    TRootForm::InitUI();
    setWindowTitle(kzUiText("MusicForm_Caption"));
    findChild<QLabel *>(QStringLiteral("FileLabel"))->setText(kzUiText("MusicForm_File"));
    findChild<QLabel *>(QStringLiteral("TimesLabel"))->setText(kzUiText("MusicForm_Times"));
    findChild<QGroupBox *>(QStringLiteral("GroupRepeat"))->setTitle(kzUiText("MusicForm_Repeat"));
    FileButton->setToolTip(kzUiText("MusicForm_ChooseFile"));
    PlayCount->setText(kzUiText("MusicForm_PlayCount"));
    PlayLoop->setText(kzUiText("MusicForm_PlayLoop"));
    bn_OK->setText(kzUiText("MusicForm_OK"));
    bn_Cancel->setText(kzUiText("MusicForm_Cancel"));
}

// Returns true when the dialog was accepted. On a failed check the focus goes to the box to
// correct and the result members are not touched.
bool TMusicForm::OKClick()
{
    const QString file = FileEdit->text().trimmed();
    // isFile() is false for a folder as well as for a path that does not exist, so both get the
    // same message.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        KzClientMessages::showError(kzUiText("MusicForm_FileMissing"));
        FileEdit->setFocus();
        return false;
    }
    // An empty count is no obstacle while looping, because the count is not used then.
    if (PlayCount->isChecked() && CountEdit->text().trimmed().isEmpty()) {
        KzClientMessages::showError(kzUiText("MusicForm_NoCount"));
        CountEdit->setFocus();
        return false;
    }
    FileName = file;
    // One string carries both modes: "-1" for looping, otherwise the typed count, such as "3".
    loop = PlayLoop->isChecked() ? QStringLiteral("-1") : CountEdit->text().trimmed();
    IsPost = true;
    accept();
    return true;
}
