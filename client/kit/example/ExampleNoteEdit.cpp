/*
 * Lets the user edit one title in a dialog. The constructor makes and lays out the controls,
 * connects the buttons and has InitUI fill in the texts. OK leads to DoAction, which accepts the
 * dialog or throws, so the caller reads title() only after an accepted result.
 */
#include "ExampleNoteEdit.h"

#include <QLabel>
#include <QPushButton>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzLayouting.h"
#include "common/types/KzError.h"

TExampleNoteEditForm::TExampleNoteEditForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("ExampleNoteEditForm"));
    Edit_Title = kzNewNamed<TKzEdit>(this, "Edit_Title");
    Edit_Title->setMaxLength(60); // the column's width
    Edit_Title->setMinimumWidth(260);
    KzButton1 = kzNewNamed<QPushButton>(this, "KzButton1");
    KzButton1->setDefault(true);
    KzButton2 = kzNewNamed<QPushButton>(this, "KzButton2");
    // With auto-default left on, a focused Cancel button would take the Enter key from OK.
    KzButton2->setAutoDefault(false);

    using namespace KzLayouting;
    // The caption label is the builder's, named after its UI-text item.
    m_captions =
        Column{
            Form{Field("ExampleNoteEdit_Title", Edit_Title)},
            Row{Stretch{}, KzButton1, KzButton2},
        }
            .attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { DoAction(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because InitUI writes to both buttons and to m_captions, which must exist by
    // then.
    InitUI();
}

void TExampleNoteEditForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("ExampleNoteEdit_Caption")));
    for (QLabel *caption : m_captions)
        caption->setText(kzUiText(caption->objectName()));
    KzButton1->setText(kzUiText(QStringLiteral("ExampleNoteEdit_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("ExampleNoteEdit_Cancel")));
}

QString TExampleNoteEditForm::title() const
{
    return Edit_Title->text().trimmed();
}

void TExampleNoteEditForm::DoAction()
{
    // The throw skips accept(), so the dialog stays open with the focus back in the field. As
    // title() is trimmed, a text of blanks is refused too.
    if (title().isEmpty()) {
        Edit_Title->setFocus();
        throw KzError(kzUiText(QStringLiteral("ExampleNotes_EmptyTitle")));
    }
    accept();
}
