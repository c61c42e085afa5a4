#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "client/kit/KzModuleCommands.h"
#include "client/office/OfficeListDM.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QDialog;

// Work plans: the plans the user may see (own, carried out by the user, or
// of an owner in the user's data scope), their executors and progress
// entries, the review marks of plans and entries, and the lists of plans
// with progress nobody has evaluated. One instance, "WorkPlanDMForm".
//
// A review or unreview holds the row and changes the mark only when it is
// still what the list showed; an edit or delete of a plan or entry that was
// reviewed meanwhile is refused. Either way the lists are read again.
class TWorkPlanDMForm : public TOfficeListDMForm<TWorkPlanDMForm>
{
    Q_OBJECT

public:
    static constexpr const char *RegistryName = "WorkPlanDMForm";

    explicit TWorkPlanDMForm(QObject *owner = nullptr);

    KzDataSet WorkPlanDataSet;
    KzDataSet UserListDataSet;
    KzDataSet ProgressDataSet;
    KzDataSource *WorkPlanDataSource = nullptr;
    KzDataSource *UserListDataSource = nullptr;
    KzDataSource *ProgressDataSource = nullptr;
    // The window's visible detail tab: 0 executors, 1 progress.
    int DetailTab = 0;

    QAction *Action(const QString &name) const { return m_commands.find(name); }

    // The plan list by the window's filters: an owner's name (empty: every
    // owner) and the dates written, only when both are given.
    void Search(const QString &owner, const QDate &from, const QDate &to);
    // Searches again with the last filters.
    void SearchAgain();
    // Every user name, for the window's owner selector.
    QStringList FillUserList();
    // Plans with progress awaiting evaluation: entries the user wrote (a
    // name), or every visible one (empty).
    void GetWorktableDataByEstimate(const QString &AUserName);
    // Loads the list of the visible tab for the current plan now.
    void LoadDetail();
    QString CurrentWorkPlan_ID() const;

    void NewWorkPlan();
    void EditWorkPlan();
    void DeleteWorkPlan();
    void ReviewWorkPlan();
    void AddUserList();
    void DeleteUserList();
    void NewProgress();
    void EditProgress();
    void DeleteProgress();
    void ReviewProgress();

    // Saves the plan row of the dialog (title checked by the dialog) and the
    // progress row (its evaluator set by its evaluation): one unit each,
    // refused when the stored row was reviewed meanwhile.
    void SavePlan();
    void SaveProgress();

    // The plan and progress dialogs it opens through the kit's dialogs
    // (kzModuleDialogs); an executor comes from the kit's user picker.
    static constexpr const char *EditDialog = "TWorkPlanEditForm";
    static constexpr const char *ProgressDialog = "TWorkPlanProgressForm";

private:
    void createCommands();
    // The unit that holds the row of `table` with the key and gives its
    // stored review mark (false when the row is gone, `exists` then false).
    bool storedReview(const QString &table, const QString &key, bool *exists);
    void toggleReview(bool plan);
    // Stores the row of `table` in one unit, refused when the stored row was
    // reviewed or removed meanwhile.
    void saveUnreviewed(KzDataSet &rows, const QString &table, const QString &keyField);
    // After a refused or failed unit: the lists as stored, then the error.
    [[noreturn]] void reloadAndRethrow();

    QString m_owner;
    QDate m_from, m_to;
    bool m_estimate = false;
    QString m_estimateUser;
    KzModuleCommands m_commands;
};
