/*
 * Runs a dialog with two pages, one that writes a backup of the database into a folder and one
 * that restores the database from a file. OK leads through KzButton1Click to DoAction, where the
 * current page decides which of the two is done. The connection form does the work itself; this
 * code checks the path, asks before a restore and shows the result. Opening and closing are
 * logged, except for the closing after a restore, when the program is restarted.
 */
#include "client/admin/Backup.h"
#include "client/widgets/KzFormUtils.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include "client/core/DM_Connection.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/faces/KzMainWindowServices.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzLayouting.h"
#include "common/types/KzError.h"
#include "common/util/KzFormatSettings.h"

namespace {

const QLatin1String kLogName("InsertLog_Backup");
// Key of the user's setting for the backup folder: backup() writes it and FormCreate reads it
// back.
const QLatin1String kBackDir("BackDir");

// Lays out the sheet of either tab. The grid is installed on the sheet, so addWidget makes the
// sheet the parent of the four widgets passed in. The stretch in the empty row 3 keeps the
// controls at the top, and the one in column 0 gives extra width to the edit.
QWidget *page(const QString &name, QLabel *label, QLineEdit *edit, QPushButton *browse, QLabel *status)
{
    auto *sheet = new QWidget;
    sheet->setObjectName(name);
    auto *grid = new QGridLayout(sheet);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(edit, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(status, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    edit->setMinimumWidth(320);
    return sheet;
}

} // namespace

TBackupForm::TBackupForm(QWidget *AOwner) : TSetForm(AOwner)
{
    // The scripted steps find the dialog and its controls by these object names, so changing one
    // breaks them.
    setObjectName(QStringLiteral("BackupForm"));
    cxLabel1 = kzNamed(new TKzLabel, QStringLiteral("cxLabel1"));
    cxLabel2 = kzNamed(new TKzLabel, QStringLiteral("cxLabel2"));
    KzEdit1 = kzNamed(new TKzEdit, QStringLiteral("KzEdit1"));
    KzEdit2 = kzNamed(new TKzEdit, QStringLiteral("KzEdit2"));
    kzMakeOkCancel(nullptr, KzButton1, KzButton2);
    KzButton3 = kzNamed(new TKzButton, QStringLiteral("KzButton3"));
    KzButton4 = kzNamed(new TKzButton, QStringLiteral("KzButton4"));
    // What the last backup wrote, or why the last restore failed.
    BackupResult = kzNamed(new TKzLabel, QStringLiteral("BackupResult"));
    RestoreResult = kzNamed(new TKzLabel, QStringLiteral("RestoreResult"));
    // Plain text, because paths and error messages are shown as they are and must not be read as
    // markup.
    for (TKzLabel *result : {BackupResult, RestoreResult}) {
        result->setTextFormat(Qt::PlainText);
        result->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        result->setWordWrap(true);
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    PageControl = kzNamed(new TKzPageControl, QStringLiteral("PageControl"));
    cxTabSheet1 = page(QStringLiteral("cxTabSheet1"), cxLabel1, KzEdit1, KzButton3, BackupResult);
    cxTabSheet2 = page(QStringLiteral("cxTabSheet2"), cxLabel2, KzEdit2, KzButton4, RestoreResult);
    // The order counts: InitUI sets the titles by index 0 and 1, and the sheet added first is the
    // one shown at opening.
    PageControl->addTab(cxTabSheet1, QString());
    PageControl->addTab(cxTabSheet2, QString());
    using namespace KzLayouting;
    Column{PageControl, Row{Stretch{1}, KzButton1, KzButton2}}.attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { KzButton1Click(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
    kzConnectCommand(KzButton3, &QPushButton::clicked, this, [this] { KzButton3Click(); });
    kzConnectCommand(KzButton4, &QPushButton::clicked, this, [this] { KzButton4Click(); });
    // Comes last, because InitUI writes into the widgets made above.
    InitUI();
}

void TBackupForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("BackupForm_Caption")));
    PageControl->setTabText(0, kzUiText(QStringLiteral("BackupForm_Backup")));
    PageControl->setTabText(1, kzUiText(QStringLiteral("BackupForm_Restore")));
    cxLabel1->setText(kzUiText(QStringLiteral("BackupForm_BackupLable")));
    cxLabel2->setText(kzUiText(QStringLiteral("BackupForm_RestoreLable")));
    KzButton3->setText(kzUiText(QStringLiteral("BackupForm_BackupButton")));
    KzButton4->setText(kzUiText(QStringLiteral("BackupForm_RestoreButton")));
    KzButton1->setText(kzUiText(QStringLiteral("BackupForm_OK")));
    KzButton2->setText(kzUiText(QStringLiteral("BackupForm_Cancel")));
}

void TBackupForm::FormCreate(QObject *Sender)
{
    TSetForm::FormCreate(Sender);
    QString folder;
    if (DM_DataAccessForm && DM_DataAccessForm->userConfigValue(QString(kBackDir), &folder))
        KzEdit1->setText(folder);
    SetSystemLogByOpen(kLogName);
}

void TBackupForm::FormDestroy(QObject *Sender)
{
    // After a restore the engine is disconnected until the restart.
    if (!KzMainWindowServices::Restored())
        kzRunCommand([this] { SetSystemLogByClose(kLogName); });
    TSetForm::FormDestroy(Sender);
}

// The flag is cleared for each press and set by restore() when the question is declined or the
// restore fails. If DoAction throws, as for a path that is not found, accept is not reached either
// and the dialog stays.
void TBackupForm::KzButton1Click()
{
    m_stayOpen = false;
    DoAction();
    if (!m_stayOpen)
        accept();
}

void TBackupForm::KzButton3Click()
{
    const QString folder = QFileDialog::getExistingDirectory(this, cxLabel1->text(), KzEdit1->text());
    // An empty name means the choice was cancelled, and the edit keeps its text.
    if (!folder.isEmpty())
        KzEdit1->setText(QDir::toNativeSeparators(folder));
}

void TBackupForm::KzButton4Click()
{
    const QString file = QFileDialog::getOpenFileName(this, cxLabel2->text(), KzEdit2->text());
    if (!file.isEmpty())
        KzEdit2->setText(QDir::toNativeSeparators(file));
}

void TBackupForm::DoAction()
{
    TSetForm::DoAction();
    if (PageControl->currentWidget() == cxTabSheet2)
        restore();
    else
        backup();
}

void TBackupForm::backup()
{
    const QString folder = KzEdit1->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw KzError(kzUiText(QStringLiteral("RightForm_BackupDirNotFound")));
    // Remembered even when the backup then fails.
    DM_DataAccessForm->setUserConfigValue(QString(kBackDir), KzEdit1->text());
    // Emptied before the attempt, so a failed backup does not leave the name of an earlier one.
    FBackupFile.clear();
    try {
        // The file always lies inside the chosen folder, with or without a
        // final separator, and never takes the name of one that exists.
        FBackupFile = DM_DataAccessForm->ConnectionForm()->BackupDB(folder);
        FBacked = true;
        const QString written = kzUiText(QStringLiteral("BackupForm_BackupWritten"))
                                    .replace(QLatin1String("%s"), QDir::toNativeSeparators(FBackupFile));
        BackupResult->setText(written);
        // backupStep recognises this notice by its beginning, so the success text must stay in
        // front.
        KzClientMessages::showInformation(kzUiText(QStringLiteral("BackupForm_BackupSuccess")) + QLatin1Char('\n')
                                          + written);
    } catch (const KzError &e) {
        BackupResult->setText(e.message());
        KzClientMessages::showError(kzUiText(QStringLiteral("BackupForm_BackupError")) + QLatin1Char('\n')
                                    + e.message());
    }
}

// Names the file by its absolute path and time of last change. Both go into one arg call, so a %1
// or %2 inside the path is not replaced in turn. restoreStep builds the same text to find the
// question among the messages.
QString TBackupForm::RestoreQuestion(const QString &file)
{
    const QFileInfo info(file);
    const QDateTime written = info.lastModified();
    const QString when = KzFormatSettings::current().dateToText(written.date()) + QLatin1Char(' ')
        + KzFormatSettings::current().timeToText(written.time());
    return kzUiText(QStringLiteral("BackupForm_RestoreQuestion"))
        .arg(QDir::toNativeSeparators(info.absoluteFilePath()), when);
}

void TBackupForm::restore()
{
    const QString file = KzEdit2->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw KzError(kzUiText(QStringLiteral("BackupForm_RestoreFileNotFound")));
    // The whole database is replaced: the user sees which file and of when.
    if (QueryMessage(RestoreQuestion(file)) != KzClientMessages::Yes) {
        m_stayOpen = true;
        return;
    }
    RestoreResult->clear();
    bool restored = false;
    try {
        restored = DM_DataAccessForm->ConnectionForm()->RestoreDB(file);
    } catch (const KzError &e) {
        // The dialog stays, with the reason, for another file or Cancel.
        m_stayOpen = true;
        RestoreResult->setText(kzUiText(QStringLiteral("BackupForm_RestoreError")) + QLatin1Char(' ') + e.message());
        KzClientMessages::showError(kzUiText(QStringLiteral("BackupForm_RestoreError")) + QLatin1Char('\n')
                                    + e.message());
        return;
    }
    // False is not an error: m_stayOpen is still false, so the dialog closes without a success
    // notice.
    if (!restored)
        return;
    // Pending edits must not reach the restored database; the program
    // starts again on it.
    KzMainWindowServices::setRestored(true);
    // FormDestroy reads the flag set above, so it must be set before the dialog goes. restoreStep
    // compares this notice for equality, so nothing may be appended to it.
    KzClientMessages::showInformation(kzUiText(QStringLiteral("BackupForm_RestoreSuccess")));
    // Once the dialog and the command that opened it have returned.
    QMetaObject::invokeMethod(
        qApp, [] { KzMainWindowServices::RestartProgram(); }, Qt::QueuedConnection);
}
