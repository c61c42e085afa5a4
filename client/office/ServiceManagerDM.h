#pragma once

#include <QDate>
#include <QString>
#include <QTimer>

#include <functional>

#include "client/kit/KzDetailTabs.h"
#include "client/kit/KzModuleCommands.h"
#include "client/office/OfficeListDM.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class QAction;
class QDialog;

// The window's filters a search reads: the party kind (0 customer, 1
// channel, 2 supplier), the receiver (empty: every one), the report dates
// (a condition only when both are given) and the text looked for.
struct KzServiceFilter
{
    int Source = 0;
    QString User_Name;
    QDate From;
    QDate To;
    QString Text;
};

// The detail tabs of a case, in display order.
enum TServiceTabSheetType { stsUserList, stsLog, stsDocument };

// After-sales service cases: the cases the user may see (received by the
// user, by a user of the data scope, or with the user on the staff), their
// staff, log and document links, and the lists of cases with log entries
// nobody has evaluated. One instance, "ServiceManagerDMForm".
class TServiceManagerDMForm : public TOfficeListDMForm<TServiceManagerDMForm>
{
    Q_OBJECT

public:
    static constexpr const char *RegistryName = "ServiceManagerDMForm";

    explicit TServiceManagerDMForm(QObject *owner = nullptr);

    KzDataSet ServiceDataSet;
    KzDataSet UserListDataSet;
    KzDataSet LogDataSet;
    KzDataSet DocumentDataSet;
    KzDataSource *ServiceDataSource = nullptr;
    KzDataSource *UserListDataSource = nullptr;
    KzDataSource *LogDataSource = nullptr;
    KzDataSource *DocumentDataSource = nullptr;
    // The window's visible detail tab: 0 staff, 1 log, 2 documents.
    int DetailTab = 0;
    // The staff, log and document tabs: one row each; their rows load by
    // the detail timer, not by the tab switch itself.
    using TabRow = KzDetailTabRow<TServiceManagerDMForm, TServiceTabSheetType>;
    static const QList<TabRow> &tabRows();
    // The window's party kind now: a new case takes it.
    std::function<int()> SourceIndex;

    QAction *Action(const QString &name) const { return m_commands.find(name); }

    void Search(const KzServiceFilter &filter);
    // Cases with log entries awaiting evaluation: entries the user wrote (a
    // name given), or of every visible case (empty).
    void GetWorktableDataByEstimate(const QString &AUserName);
    void LoadDetail();
    void LoadUserList(const QString &Service_ID);
    void LoadLogList(const QString &Service_ID);
    void LoadDocumentList(const QString &Service_ID);
    QString CurrentService_ID() const;
    // The party kind of the current case: its own once stored, the window's
    // for a new one.
    int CurrentSource() const;

    void NewService();
    void EditService();
    void DeleteService();
    void ViewCustomer();
    void AddUserList();
    void DeleteUserList();
    void NewLog();
    void EditLog();
    void DeleteLog();
    void RecordPlay();
    void RecordStop();
    void RecordSave();
    void NewDocument();
    void ViewDocument();
    void DeleteDocument();
    void OpenQQ();
    void OpenMSN();
    void ToPhone();
    void ToPhone_1();
    void SendNote();
    void SendNote_1();
    void SendMail();
    void SendMail_1();
    // The dial dialog files a finished call on the current case's log.
    void AddCallLog(const QString &ACust_ID, const QString &ActiveTitle, const QString &Shorthand_Record_ID,
                    const QString &MSG);

    // The dialogs' saves: the case row and the log row (its evaluator set by
    // its evaluation).
    void SaveService();
    void SaveLog();

    // The case and log dialogs it opens through the kit's dialogs
    // (kzModuleDialogs); staff come from the kit's user picker.
    static constexpr const char *EditDialog = "TServiceEditForm";
    static constexpr const char *LogDialog = "TService_LogEditForm";

private:
    void createCommands();
    bool hasCases() const;
    void appendLog();
    // True when the user is already on the staff of the current case.
    bool onStaff(const QString &User_ID);

    KzServiceFilter m_filter;
    KzModuleCommands m_commands;
};
