#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include "client/widgets/TMDIForm.h"
#include "common/dataset/KzDataSet.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class TKzGrid;
class KzDataSource;
class NoteServiceSoap;

// The short-message window: the recipients of one message (filled by the
// CreateBy operations), the text, cleaning the numbers and sending in
// batches of 85 through the service, every number sent logged; the account,
// its balance, password and signature; the recipients as activities; and
// the history by date.
class TNoteManagerForm : public TMDIForm
{
    Q_OBJECT
public:
    explicit TNoteManagerForm(QWidget *AOwner = nullptr);
    ~TNoteManagerForm() override;
    static constexpr const char *LogName = "InsertLog_Note";
    static constexpr int BatchSize = 85;
    // The workstation setting (userconfig) of the chosen service network.
    static constexpr const char *NoteServerConfig = "NoteServer";

    // The open window, or null.
    static TNoteManagerForm *instance();

    KzDataSet NoteDataSet;
    KzDataSet NoteConfig;
    KzDataSet NoteLogDataSet;
    KzDataSource *NoteDataSource = nullptr;
    KzDataSource *NoteLogDataSource = nullptr;
    QString NoteContent;

    void InitData() override;
    void InitUI() override;
    void ApplyRight() override;
    void FormCreate(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // The recipients of a query (where-parameter name and value, and the
    // data scope for customers), then Init; activities allowed or not.
    void LoadRecipients(const QString &query, const QString &whereName, const QString &key, bool scoped,
                        bool activities);
    // The recipients of several contacts (by Contact_ID) and of several
    // parties (every contact, by `partyField`) of one query, each contact
    // once, then Init.
    void LoadRecipientLists(const QString &query, const QString &partyField, const QStringList &contactIds,
                            const QStringList &partyIds, bool scoped, bool activities);
    void Init();

    QString AccountName() const;
    QString AccountPassword() const;
    // The stored account password sealed under this workstation's key.
    static QString SealPassword(const QString &plain);
    static QString UnsealPassword(const QString &stored);

    // At least 11 characters after trimming.
    static bool IsValidMobile(const QString &mobile);
    // Removes rows with an invalid number and repeated numbers (the first of
    // each number stays).
    void DeleteInvalid();
    // Sends NoteContent to every listed number, 85 a batch.
    void Send();
    // One batch (numbers one a line); false when sending must stop.
    bool SendBatch(const QStringList &numbers);
    // The balance message.
    void QueryBalance();
    // The recipients as activities "短信联系" in one unit.
    void AddActive();
    // The history between the dates.
    void SearchHistory(const QDate &from, const QDate &to);
    // Appends the account row when there is none.
    void EnsureAccountRow();

    // Sends without the window (calendar reminders): only to valid numbers,
    // only when the balance covers them; logged only when the service
    // answered "true". Never raises.
    static void SendNote(const QString &AMobile, const QString &NoteContent, const QString &Cust_Name,
                         const QString &Contact_Name);

    QPushButton *Button_Send = nullptr;
    QPushButton *Button_Edit = nullptr;
    QPushButton *Button_Delete = nullptr;
    QPushButton *Button_DeleteEmpty = nullptr;
    QPushButton *Button_Account = nullptr;
    QPushButton *Button_QueryAccount = nullptr;
    QPushButton *Button_ChangePassword = nullptr;
    QPushButton *Button_ChangeUnderwrite = nullptr;
    QPushButton *Button_AddActive = nullptr;
    QPushButton *Button_Search = nullptr;
    QLabel *Label_NoteServer = nullptr;
    QComboBox *Button_NoteServer = nullptr;
    QTabWidget *Pages = nullptr;
    TKzGrid *NoteGrid = nullptr;
    TKzGrid *LogGrid = nullptr;
    QDateEdit *Date_From = nullptr;
    QDateEdit *Date_To = nullptr;

private:
    // The constructor's parts: the row of buttons, the network choice in
    // the tabs' corner, the page of recipients and the page of the log.
    void buildButtons();
    void buildServerChoice();
    void buildCurrentPage(QWidget *page);
    void buildHistoryPage(QWidget *page);
    void removeKeys(const QStringList &keys);
    bool m_activities = true;
};
