/*
 * Installs the handlers that turn a naming or sharing request into a modal dialog and write the
 * user's answer back into the same request object. Naming a folder and naming a file share the
 * askName dialog and differ in their text keys alone.
 */
#include "client/office/DocumentDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include "client/core/KzUiText.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/office/DocumentManager_ShareFolder.h"

namespace {

// The folder or file name dialog: one line, OK and Cancel; the name comes
// back trimmed.
bool askName(QWidget *parent, const char *caption, const char *label, const char *ok, const char *cancel, QString &name)
{
    // Lives on the stack and owns its child widgets, so both return paths free them.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("DocumentManager_SetNameForm"));
    dialog.setWindowTitle(kzUiText(caption));
    auto *layout = new QVBoxLayout(&dialog);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(kzUiText(label), &dialog));
    // Starts with the name passed in, so a rename edits the present name.
    auto *edit = new QLineEdit(name, &dialog);
    edit->setObjectName(QStringLiteral("KzDBEdit1"));
    row->addWidget(edit, 1);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(&dialog);
    QPushButton *okButton = buttons->addButton(kzUiText(ok), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("KzButton1"));
    buttons->addButton(kzUiText(cancel), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("KzButton2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(360, dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached after OK alone; a cancelled dialog leaves name as it was. Blanks around the text go,
    // so "  a b " comes back as "a b", and a line of blanks comes back empty with true.
    name = edit->text().trimmed();
    return true;
}

} // namespace

void kzAddDocumentDialogs(KzModuleDialogs &dialogs)
{
    dialogs
        .answer<KzDocumentNaming>([](KzDocumentNaming &naming) {
            // Any kind other than Folder gets the file texts. The name serves as both starting
            // text and result, so accepted is what tells an unchanged name after OK from a
            // cancelled dialog.
            naming.accepted = naming.kind == KzDocumentNaming::Folder
                ? askName(naming.owner, "DocumentManagerForm_EditFolderCaption", "DocumentManagerForm_EditFolderLabel",
                          "DocumentManagerForm_EditFolderOK", "DocumentManagerForm_EditFolderCancel", naming.name)
                : askName(naming.owner, "DocumentManagerForm_EditFileCaption", "DocumentManagerForm_EditFileLabel",
                          "DocumentManagerForm_EditFileOK", "DocumentManagerForm_EditFileCancel", naming.name);
        })
        .answer<KzFolderSharing>([](KzFolderSharing &sharing) {
            sharing.rights = TDocumentManager_ShareFolderForm::CreateByFolderID(sharing.folderId, sharing.owner);
        });
}
