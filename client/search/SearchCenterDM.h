#pragma once

#include <QAction>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzModuleCommands.h"
#include "common/dataset/KzDataSet.h"

class KzDataSource;
class TKzGrid;

// The envelope dialog asked for (kzModuleDialogs().ask): the rows of the
// search result selected, printed with the report.
struct KzEnvelopePrinting
{
    const KzDataSet &result;
    const QList<int> &rows;
    QString reportID;
};

// The search centre's result lists and the actions on the rows selected in
// them: share and cancel sharing, change the owner, delete, keep one row per
// party, mail, short messages, envelopes, and opening the records in their
// modules' windows; the share tab's detail follows its current row after a
// short delay. Registered as "SearchCenterDMForm" and kept until the next
// login, so a window opened again shows the last results.
class TSearchCenterDMForm : public TDM_RootForm
{
    Q_OBJECT
public:
    static constexpr const char *RegistryName = "SearchCenterDMForm";

    explicit TSearchCenterDMForm(QObject *owner = nullptr);

    QAction *Action(const QString &name) const { return m_commands.find(name); }
    const KzModuleCommands &Commands() const { return m_commands; }

    // ---- the actions (rows of SearchCommands.cpp)
    void ShareCustomer();
    void ShareChannel();
    void ShareProvide();
    void CancelShareCustomer();
    void CancelShareChannel();
    void CancelShareProvide();
    void CustomerAssign();
    void ChannelAssign();
    void ProvideAssign();
    void DeleteCustomer();
    void DeleteChannel();
    void DeleteProvide();
    void DeleteActive();
    void Distinct();
    void DistinctbyChannel();
    void DistinctbyProvide();
    void MailSend();
    void MailSendbyChannel();
    void MailSendbyProvide();
    void SendNote();
    void SendNotebyChannel();
    void SendNotebyProvide();
    // The envelope template (a Report_ID) is the clicked item's; the
    // dialog comes with the envelope printing.
    void EnvelopePrint();
    void ShowDetail();
    void ShowDetailByChannel();
    void ShowDetailByProvide();
    void ShowDetailByActive();
    void ShowShareDetail();
    void CancelShare();
    void CancelShareByUser();
    void CancelShareDetailByUser();

    // The customer search: every customer of the data scope of the user
    // and right group with its contacts, filtered by the where-parameters
    // (each in the placeholder of its column's table group).
    static KzDataPacket GetSearchResult(const KzWhereParams &where, const QString &User_ID,
                                        const QString &Right_Module_ID);

    // The share tab's kind: 1 customers, 2 channels, 3 suppliers, 0 none
    // (which view the window's share grid shows).
    int GetShareKind() const { return ShareKind ? ShareKind() : 0; }
    // Loads the share detail of the current share row (Timer1's work).
    void Timer1Timer();

    KzDataSet SearchResultDataSet, ActiveDataSet, ChannelDataSet, ProvideDataSet, ShareDataSet, ShareDetailDataSet,
        TempDataSet;
    KzDataSource *SearchResultDataSource, *ActiveDataSource, *ChannelDataSource, *ProvideDataSource, *ShareDataSource,
        *ShareDetailDataSource;
    QTimer *Timer1;

    // ---- what the window gives: its grids (the selected rows are read
    // from them), the share kind, and the envelope template clicked.
    QPointer<TKzGrid> CustomerGrid, ActiveGrid, ChannelGrid, ProvideGrid, ShareGrid, ShareDetailGrid;
    std::function<int()> ShareKind;
    QString EnvelopeReport_ID;

private:
    struct PartyList;
    const PartyList &party(int kind) const;
    QList<int> selectedRows(const PartyList &list) const;
    // The selected rows' party IDs in selection order; false when a row of
    // another owner is met and the user is not in the system group.
    bool ownedIds(const PartyList &list, QStringList *ids) const;
    void share(int kind);
    void cancelShare(int kind);
    void assign(int kind);
    void deleteParties(int kind);
    void distinct(int kind);
    void mail(int kind);
    void note(int kind);
    // Removes every row of the IDs from the list, merged, nothing sent.
    static void dropRows(KzDataSet &dataSet, const QString &idField, const QStringList &ids);
    void cancelShareRows(bool byUser);

    KzModuleCommands m_commands;
};

// Makes the data module's actions from its command table (SearchCommands.cpp).
void kzCreateSearchCommands(TSearchCenterDMForm *dm, KzModuleCommands &commands);
