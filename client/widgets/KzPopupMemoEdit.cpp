/*
 * Edits the box's text in a drop-down memo and hands the result back. The button click runs
 * openPopup, which fills the memo from the box, waits for the popup or the runner, and passes
 * accepted text to acceptPopupText. That checks it and writes it to the bound field or, without
 * one, to the box.
 */
#include "client/widgets/KzPopupMemoEdit.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzFormUtils.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"

KzPopupMemoEdit::KzPopupMemoEdit(QWidget *parent) : TKzDBButtonEdit(parent)
{
    kzConnectCommand(this, &TKzButtonEdit::ButtonClick, this, [this] { openPopup(); });
}

// The runner is shared by all boxes; setting an empty one brings back the modal popup.
void KzPopupMemoEdit::setRunner(Runner runner)
{
    s_runner = std::move(runner);
}

void KzPopupMemoEdit::openPopup()
{
    QDialog popup(this, Qt::Popup);
    popup.setObjectName(QStringLiteral("PopupMemo"));
    auto *memo = kzNewNamed<QPlainTextEdit>(&popup, "Memo");
    memo->setPlainText(text());
    memo->setReadOnly(isReadOnly());
    auto *ok = kzNewNamed<QPushButton>(&popup, "Button_OK");
    ok->setText(kzUiText("ContactForm_Button1"));
    auto *cancel = kzNewNamed<QPushButton>(&popup, "Button_Cancel");
    cancel->setText(kzUiText("ContactForm_Button2"));
    connect(ok, &QPushButton::clicked, &popup, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &popup, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&popup);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(memo);
    layout->addLayout(buttons);
    // At least 260 pixels wide: a box of 180 gets 260, a box of 400 keeps 400.
    popup.resize(qMax(width(), 260), 150);
    popup.move(mapToGlobal(QPoint(0, height())));
    memo->setFocus();
    const bool accepted = s_runner ? s_runner(*memo) : popup.exec() == QDialog::Accepted;
    if (accepted)
        acceptPopupText(memo->toPlainText());
}

void KzPopupMemoEdit::acceptPopupText(const QString &text)
{
    if (isReadOnly())
        return;
    // Checked before anything is written, so a refused text leaves field and box as they were.
    // Line breaks count: two lines of 5 characters make 11.
    if (text.size() > maxLength())
        throw KzError(
            kzFormatS(kzUiText(QStringLiteral("ContactForm_TextTooLong")), {Caption, QString::number(maxLength())}));
    // A binding without a field is treated like an unbound box.
    if (KzField *field = binding() ? binding()->field() : nullptr) {
        if (!kzEditing(*field->DataSet()))
            field->DataSet()->Edit();
        field->setAsString(text);
        return;
    }
    // Unchanged text must not be announced as typing.
    if (text == this->text())
        return;
    setText(text);
    // What the user gave counts as typed into the box.
    Q_EMIT textEdited(text);
}
