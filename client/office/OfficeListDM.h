#pragma once

#include <QTimer>

#include <functional>

#include "client/core/DM_DataAccess.h"
#include "client/core/DM_Root.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUnitOfWork.h"
#include "client/kit/KzModuleDialogs.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

// What the office's list data modules (service cases, work plans) share:
// the detail timer, which loads the details of the current record 100 ms
// after the record or the window's tab changed, so that a burst of moves
// loads once; the module's edit dialogs, opened through the kit's dialogs;
// and the two ways a
// list's changes are stored. `Module` has a public LoadDetail().
template <typename Module>
class TOfficeListDMForm : public TDM_RootForm
{
public:
    // Loads the visible tab's list 100 ms after the record or the tab changed.
    QTimer *Timer1 = nullptr;

protected:
    explicit TOfficeListDMForm(QObject *owner) : TDM_RootForm(owner)
    {
        Timer1 = new QTimer(this);
        Timer1->setInterval(100);
        Timer1->setSingleShot(true);
        QObject::connect(Timer1, &QTimer::timeout, this, [this] {
            try {
                static_cast<Module *>(this)->LoadDetail();
            } catch (const KzError &e) {
                KzClientMessages::showError(e.message());
            }
        });
    }

    // The module's list whose moves start the timer (a member made after
    // this base, so it is named once it exists).
    void followList(KzDataSet &list)
    {
        list.AfterScroll = [this](KzDataSet &) { Timer1->start(); };
    }

    // Stores the changes of `rows` into `tables` by `keys` (comma-separated,
    // one list each; none given: `rows` alone), several tables in one unit.
    // A failure undoes the changes, the list as stored, and is passed on.
    static void storeOrUndo(KzDataSet &rows, const QString &tables, const QString &keys, QList<KzDataSet *> lists = {})
    {
        if (lists.isEmpty())
            lists = {&rows};
        const KzRestoreOnFailure onFailure([&] { rows.CancelUpdates(); });
        if (lists.size() > 1) {
            KzUnitOfWork work(*DM_DataAccessForm);
            DM_DataAccessForm->UpdateData(tables, keys, lists, QString());
            work.commit();
        } else {
            DM_DataAccessForm->UpdateData(tables, keys, lists, QString());
        }
    }
    // Stores a dialog's row; a failure leaves it as typed, in edit state, so
    // that the dialog can be corrected, and is passed on.
    static void storeOrKeepTyped(KzDataSet &rows, const QString &table, const QString &key)
    {
        const KzRestoreOnFailure onFailure([&] { rows.Edit(); });
        DM_DataAccessForm->UpdateData(table, key, {&rows}, QString());
    }

    // Runs one of the module's edit dialogs (made for this data module by the
    // kit's dialogs); whatever it did not save is undone, however it closed.
    void runDialog(const char *className)
    {
        kzModuleDialogs().run(QString::fromLatin1(className), this, nullptr, {}, KzModuleDialogs::undoUnsaved);
    }
};
