#pragma once

#include <QString>
#include <QTimer>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;

// Bulletins: the notices of which the user is a recipient, and their
// recipient rows with the read marks. Carries the add, edit, delete, save,
// cancel and add-to-calendar commands; the recipient rows show those of the
// current bulletin; the bulletin current for 30 seconds is marked read for
// the user. One instance, "BulletinDMForm".
class TBulletinDMForm : public TDM_RootForm
{
    Q_OBJECT

public:
    static constexpr const char *RegistryName = "BulletinDMForm";

    explicit TBulletinDMForm(QObject *owner = nullptr);
    ~TBulletinDMForm() override;

    KzDataSet BulletinDataSet;
    KzDataSet Bulletin_ListDataSet;
    KzDataSource *BulletinDataSource = nullptr;
    KzDataSource *Bulletin_ListDataSource = nullptr;
    QTimer *Timer1 = nullptr;

    void InitData() override;
    KzDataSet *FindDataSet(const QString &Name) override;

    // The commands by name: Bulletin_Add, Bulletin_Edit, Bulletin_Delete,
    // Bulletin_Save, Bulletin_Cancel, Bulletin_AddScheduler.
    QAction *Action(const QString &name) const { return m_commands.find(name); }
    const KzModuleCommands &Commands() const { return m_commands; }

    void Bulletin_AddExecute();
    void Bulletin_EditExecute();
    void Bulletin_DeleteExecute();
    void Bulletin_SaveExecute();
    void Bulletin_CancelExecute();
    void Bulletin_AddSchedulerExecute();

    // Shows the recipients of the current bulletin (a new one: of the key
    // made for it) and starts the read-mark timer.
    void BulletinDataSetAfterScroll();
    // Marks the current bulletin read for the user: the user's own row,
    // stored alone; pending recipient changes stay pending.
    void Timer1Timer();

    // The key of the current bulletin, or of the one being added.
    QString CurrentBulletin_ID() const;

    // The edit dialog it opens through the kit's dialogs (kzModuleDialogs).
    static constexpr const char *EditDialog = "TBulletinEditForm";

private:
    void createCommands();
    void runEditor();
    bool m_canFilter = false;
    bool m_saving = false;
    QString FNewBulletin_ID;
    KzModuleCommands m_commands;
};
