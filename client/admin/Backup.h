#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

// Backup and restore of the database the client opens itself (the local
// modes). A backup goes into the chosen folder as KzData<date>.bak (with the
// time when the day has one) and says which file it wrote; the folder is
// remembered (BackDir) before the backup runs. A restore asks first, naming
// the file and its time; one that failed keeps the dialog open with the
// reason; one that succeeded marks the main window restored and restarts the
// program on the restored data.
class TBackupForm : public TSetForm
{
    Q_OBJECT
    Q_PROPERTY(bool Backed READ Backed)
public:
    explicit TBackupForm(QWidget *AOwner = nullptr);

    // True once a backup made in this dialog succeeded.
    bool Backed() const { return FBacked; }
    // The file the last backup of this dialog wrote.
    const QString &BackupFile() const { return FBackupFile; }
    // The question asked before restoring from `file`: its full name and the
    // time it was last written.
    static QString RestoreQuestion(const QString &file);

    void InitUI() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    // Backup or restore, by the page shown; a missing folder or file is
    // refused and the dialog stays open.
    void DoAction() override;

    void KzButton1Click();
    void KzButton3Click();
    void KzButton4Click();

    TKzPageControl *PageControl = nullptr;
    QWidget *cxTabSheet1 = nullptr;
    QWidget *cxTabSheet2 = nullptr;
    TKzLabel *cxLabel1 = nullptr;
    TKzLabel *cxLabel2 = nullptr;
    TKzEdit *KzEdit1 = nullptr;
    TKzEdit *KzEdit2 = nullptr;
    TKzButton *KzButton1 = nullptr;
    TKzButton *KzButton2 = nullptr;
    TKzButton *KzButton3 = nullptr;
    TKzButton *KzButton4 = nullptr;
    // Below each page's box: the file the last backup wrote (or why it
    // failed), and why the last restore failed.
    TKzLabel *BackupResult = nullptr;
    TKzLabel *RestoreResult = nullptr;

private:
    void backup();
    void restore();

    bool FBacked = false;
    bool m_stayOpen = false;
    QString FBackupFile;
};
