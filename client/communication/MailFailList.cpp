/*
 * Shows the failed recipient lines in an editable memo above three buttons, with the reasons as a
 * label on top. Edits stay in the memo until the user chooses to send again; only then are they
 * copied to the list that Lines returns. The caller therefore reads Lines after the dialog has
 * closed. Saving writes the memo's current text and leaves the dialog open.
 */
#include "client/communication/MailFailList.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/communication/MailManagerDM.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"

TMailFailListForm::TMailFailListForm(const QStringList &lines, const QStringList &reasons, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MailFailListForm"));
    setWindowTitle(kzUiText(QStringLiteral("MailFailListForm_Caption")));
    resize(460, 320);
    auto *layout = new QVBoxLayout(this);
    lb_Reasons = new QLabel(this);
    lb_Reasons->setWordWrap(true);
    // Several recipients often fail for the same reason, so each reason is shown once, in the
    // order of its first appearance.
    QStringList shown;
    for (const QString &r : reasons)
        if (!shown.contains(r))
            shown << r;
    lb_Reasons->setText(shown.join(QLatin1Char('\n')));
    KzMemo1 = new QPlainTextEdit(this);
    KzMemo1->setObjectName(QStringLiteral("KzMemo1"));
    KzMemo1->setPlainText(lines.join(QLatin1Char('\n')));
    KzButton1 = new QPushButton(kzUiText(QStringLiteral("MailFailListForm_Save")), this);
    KzButton2 = new QPushButton(kzUiText(QStringLiteral("MailFailListForm_OK")), this);
    KzButton3 = new QPushButton(kzUiText(QStringLiteral("MailFailListForm_Cancel")), this);
    KzButton1->setObjectName(QStringLiteral("KzButton1"));
    KzButton2->setObjectName(QStringLiteral("KzButton2"));
    KzButton3->setObjectName(QStringLiteral("KzButton3"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(KzButton1);
    buttons->addStretch();
    buttons->addWidget(KzButton2);
    buttons->addWidget(KzButton3);
    layout->addWidget(lb_Reasons);
    layout->addWidget(KzMemo1, 1);
    layout->addLayout(buttons);
    connect(KzButton1, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, windowTitle(), QString(), QStringLiteral("*.txt"));
        // The path is empty when the user cancels the file dialog.
        if (!path.isEmpty())
            SaveToFile(path);
    });
    connect(KzButton2, &QPushButton::clicked, this, [this] {
        // The list is filled before accept, so it is ready when the dialog closes. Empty lines are
        // dropped.
        m_lines = KzMemo1->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        accept();
    });
    connect(KzButton3, &QPushButton::clicked, this, [this] {
        m_lines.clear();
        reject();
    });
}

bool TMailFailListForm::SaveToFile(const QString &path)
{
    QFile file(path);
    // An existing file is overwritten, and the text is written as UTF-8. The write is tried only
    // after a successful open; either failure shows the message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(KzMemo1->toPlainText().toUtf8()) < 0) {
        KzClientMessages::showError(kzUiText(QStringLiteral("MailFailListForm_SaveFailed")));
        return false;
    }
    return true;
}
