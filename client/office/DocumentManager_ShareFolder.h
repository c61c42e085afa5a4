#pragma once

#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/office/DocumentManagerTemplateDM.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzDataSet.h"

class QCheckBox;
class QListWidget;
class QPushButton;

// The users a folder is shared with, and with which rights: all users but
// the signed-in one on the left, the folder's share rows on the right.
// Registered as "DocumentManager_ShareFolderDMForm".
class TDocumentManager_ShareFolderDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    explicit TDocumentManager_ShareFolderDMForm(QObject *owner = nullptr);

    KzDataSet SourceDataSet; // User_ID, User_Name
    KzDataSet TargetDataSet; // the folder's share rows with User_Name

    void InitData() override;
    const QString &Folder_ID() const { return FFolder_ID; }
    void setFolder_ID(const QString &id);
    // Writes the rights into every target row and saves the rows; false
    // after "权限不允许为空！" when users are listed without any right.
    bool UpdateFolder(int shareType);

private:
    QString FFolder_ID;
};

// The sharing dialog of a folder.
class TDocumentManager_ShareFolderForm : public TRootForm
{
    Q_OBJECT

public:
    explicit TDocumentManager_ShareFolderForm(QWidget *AOwner = nullptr);

    // Runs the whole dialog for the folder; the rights its share rows then
    // carry as the dialog's list holds them (none without rows).
    static TFolderRights CreateByFolderID(const QString &AFolder_ID, QWidget *owner = nullptr);
    // Tests and scripted runs act in the dialog instead of its modal loop.
    using Runner = std::function<void(TDocumentManager_ShareFolderForm &dialog)>;
    static void setRunner(Runner runner);

    TDocumentManager_ShareFolderDMForm *DM = nullptr;
    QListWidget *KzGrid1 = nullptr; // source users
    QListWidget *KzGrid2 = nullptr; // target users
    QCheckBox *CheckBox_ReadOnly = nullptr;
    QCheckBox *CheckBox_New = nullptr;
    QCheckBox *CheckBox_Edit = nullptr;
    QCheckBox *CheckBox_Delete = nullptr;
    QPushButton *KzButton5 = nullptr; // OK
    QPushButton *KzButton6 = nullptr; // Cancel

    int ShareType() const;
    void setShareType(int value);

    void InitUI() override;
    // > and >>: the selected or all source users not yet on the right.
    void AddSelected();
    void AddAll();
    // < and <<: the selected or all target rows go.
    void RemoveSelected();
    void RemoveAll();
    void KzButton5Click();
    void KzButton6Click();

private:
    void addUser(const QString &User_ID, const QString &User_Name);
    void showLists();
};
