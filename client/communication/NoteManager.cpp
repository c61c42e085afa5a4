/*
 * Lists the people who are to get one short message, cleans their numbers, sends the text through
 * NoteServiceSoap in batches and keeps a history of what went out. The load methods fill
 * NoteDataSet and run Init, and Send then ticks its rows and appends matching rows to
 * NoteLogDataSet. SendBatch settles both data sets after the service's answer, by saving and
 * merging or by cancelling. NoteLogDataSet is also what the history page shows, so a search
 * replaces its rows. NoteConfig supplies the account and has to hold a row before anything is
 * sent. SendNote stands apart: it is static and works on data sets of its own.
 */
#include "client/communication/NoteManager.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>

#include "client/communication/AccountPasswords.h"
#include "client/communication/NoteDialogs.h"
#include "client/communication/NoteService.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzClientMessages.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/kit/KzColumnRows.h"
#include "client/widgets/DocumentProgress.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/settings/KzSecretBox.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// A function-local static, so the pointer is created on first use. QPointer becomes null by itself
// when the window it points to is destroyed.
QPointer<TNoteManagerForm> &noteManagerTheWindow()
{
    static QPointer<TNoteManagerForm> window;
    return window;
}

// Replaces the whole content of `ds` with the query's result. `custom` names placeholders of the
// query, separated by commas, and `values` gives their values in the same order. DM_DataAccessForm
// is used unchecked, so callers must know that it exists.
void noteManagerLoad(KzDataSet &ds, const QString &query, const KzWhereParams &where, const QString &custom = QString(),
                     const QVariantList &values = {})
{
    ds.setData(DM_DataAccessForm->GetData(query, where.Params, where.ParamValues, custom, values));
}

// A condition that no stored row can meet, since the key is a GUID made this moment. The query
// then returns its columns without rows, which gives an empty data set ready for Append.
KzWhereParams none(const QString &key)
{
    KzWhereParams w;
    w.add(key, NewGUIDText());
    return w;
}

// A new history row for a recipient.
void appendLog(KzDataSet &log, const QString &party, const QString &contact, const QString &mobile,
               const QString &content)
{
    // The clock is read once, so the day and the full time of a row agree even around midnight.
    // The day goes in at 00:00 because SearchHistory compares Note_Log_Date with midnight bounds.
    // The row is just posted to `log` here; saving it is the caller's part.
    const QDateTime now = DM_ClientForm->GetDateTime();
    log.Append();
    log.FieldByName(QStringLiteral("Note_Log_ID")).setValue(NewGUIDText());
    log.FieldByName(QStringLiteral("Cust_Name")).setValue(party);
    log.FieldByName(QStringLiteral("Contact_Name")).setValue(contact);
    log.FieldByName(QStringLiteral("Contact_Mobile")).setValue(mobile);
    log.FieldByName(QStringLiteral("Note_Content")).setValue(content);
    log.FieldByName(QStringLiteral("Note_Log_Date")).setValue(QDateTime(now.date(), QTime(0, 0)));
    log.FieldByName(QStringLiteral("Note_Log_Datetime")).setValue(now);
    log.FieldByName(QStringLiteral("Note_Log_User")).setValue(DM_ClientForm->User_Name());
    log.Post();
}

// Every column of the two grids only shows: the buttons change the rows.
QList<KzColumnRow> readOnlyRows(QList<KzColumnRow> rows)
{
    for (KzColumnRow &row : rows)
        row.readOnly = true;
    return rows;
}

// The recipient, first in both grids.
QList<KzColumnRow> recipientRows()
{
    return {
        {.field = QStringLiteral("Cust_Name"), .captionKey = QStringLiteral("CustomerForm_Cust_Name")},
        {.field = QStringLiteral("Contact_Name"), .captionKey = QStringLiteral("ContactForm_Contact_Name")},
        {.field = QStringLiteral("Contact_Mobile"), .captionKey = QStringLiteral("ContactForm_Contact_Mobile")},
    };
}

const QList<KzColumnRow> &noteColumns()
{
    // Cust_Demand1 serves as the "sent" tick in this window: Init clears it and Send sets it. The
    // rows hold caption keys, not texts, so the list can be built once and InitUI looks the texts
    // up.
    static const QList<KzColumnRow> rows = readOnlyRows(
        QList<KzColumnRow>{{.field = QStringLiteral("Cust_Demand1"),
                            .captionKey = QStringLiteral("NoteManagerForm_Sended"),
                            .editor = KzGridEditor::Check}}
        + recipientRows()
        + QList<KzColumnRow>{
            {.field = QStringLiteral("Contact_Sex"), .captionKey = QStringLiteral("ContactForm_Contact_Sex")},
            {.field = QStringLiteral("Contact_Birthday"),
             .captionKey = QStringLiteral("ContactForm_Contact_Birthday"),
             .editor = KzGridEditor::Date},
            {.field = QStringLiteral("Contact_Department"),
             .captionKey = QStringLiteral("ContactForm_Contact_Department")},
            {.field = QStringLiteral("Contact_Func"), .captionKey = QStringLiteral("ContactForm_Contact_Func")},
        });
    return rows;
}

const QList<KzColumnRow> &logColumns()
{
    static const QList<KzColumnRow> rows = readOnlyRows(
        recipientRows()
        + QList<KzColumnRow>{
            {.field = QStringLiteral("Note_Content"),
             .captionKey = QStringLiteral("NoteManagerForm_NoteContent"),
             .editor = KzGridEditor::Memo},
            {.field = QStringLiteral("Note_Log_Datetime"), .captionKey = QStringLiteral("NoteManagerForm_LogDate")},
            {.field = QStringLiteral("Note_Log_User"), .captionKey = QStringLiteral("NoteManagerForm_LogUser")},
        });
    return rows;
}

} // namespace

TNoteManagerForm *TNoteManagerForm::instance()
{
    return noteManagerTheWindow().data();
}

// The order matters: the buttons must exist before the layout takes them, Pages before
// buildServerChoice puts a widget in its corner, and both grids before they get their data
// sources. Tabs and buttons have no text until InitUI runs.
TNoteManagerForm::TNoteManagerForm(QWidget *AOwner) : TMDIForm(AOwner)
{
    setObjectName(QStringLiteral("NoteManagerForm"));
    noteManagerTheWindow() = this;
    NoteDataSource = new KzDataSource(&NoteDataSet, this);
    NoteLogDataSource = new KzDataSource(&NoteLogDataSet, this);
    buildButtons();
    Pages = new QTabWidget(this);
    auto *current = new QWidget;
    auto *history = new QWidget;
    Pages->addTab(current, QString());
    Pages->addTab(history, QString());
    {
        using namespace KzLayouting;
        Column{
            Row{Button_Send, Button_Edit, Button_Delete, Button_DeleteEmpty, Button_Account, Button_QueryAccount,
                Button_ChangePassword, Button_ChangeUnderwrite, Button_AddActive, Stretch{}},
            stretch(Pages, 1),
        }
            .attachTo(this);
    }
    buildServerChoice();
    buildCurrentPage(current);
    buildHistoryPage(history);
    NoteGrid->setDataSource(NoteDataSource);
    LogGrid->setDataSource(NoteLogDataSource);
}

void TNoteManagerForm::buildButtons()
{
    // Gives each button its object name and passes its action through kzConnectCommand. The
    // actions refuse by throwing KzError, so an action connected directly to the signal would let
    // that error escape into Qt's event loop.
    const auto button = [this](const char *name, std::function<void()> run) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        kzConnectCommand(b, &QPushButton::clicked, this, std::move(run));
        return b;
    };
    Button_Send = button("Button_Send", [this] { Send(); });
    Button_Edit = button("Button_Edit", [this] {
        // The dialog writes to a local string, so NoteContent keeps its old text unless the dialog
        // reports success.
        QString edited;
        if (kzRunNoteContentForm(this, NoteContent, &edited))
            NoteContent = edited;
    });
    Button_Delete = button("Button_Delete", [this] {
        // The keys are gathered first and the rows deleted afterwards, because each deletion would
        // shift the positions of the rows still to be read.
        QStringList keys;
        const QList<int> rows = NoteGrid->selectedDataRows();
        for (int row : rows) {
            // Grid rows count from 0 and record numbers from 1, so grid row 0 is record 1. A
            // recipient without a contact is known by its Cust_ID instead.
            NoteDataSet.setRecNo(row + 1);
            const QString contact = kzFieldText(NoteDataSet, QStringLiteral("Contact_ID"));
            keys << (contact.isEmpty() ? kzFieldText(NoteDataSet, QStringLiteral("Cust_ID")) : contact);
        }
        removeKeys(keys);
    });
    Button_DeleteEmpty = button("Button_DeleteEmpty", [this] { DeleteInvalid(); });
    Button_Account = button("Button_Account", [this] {
        // The account dialog works on a row of NoteConfig, so one is added first when the table is
        // still empty.
        EnsureAccountRow();
        kzRunNoteAccountForm(this, NoteConfig);
    });
    Button_QueryAccount = button("Button_QueryAccount", [this] { QueryBalance(); });
    Button_ChangePassword = button("Button_ChangePassword", [this] {
        // Checked before the dialog opens, since AccountName gives an empty string when there is
        // no account row.
        if (!NoteConfig.Active() || NoteConfig.IsEmpty())
            throw KzError(kzUiText("NoteManagerForm_AccountisEmpty"));
        TSetNotePasswordForm form(NoteConfig, AccountName(), this);
        form.AfterConstruction();
        form.exec();
    });
    Button_ChangeUnderwrite = button("Button_ChangeUnderwrite", [this] {
        if (!NoteConfig.Active() || NoteConfig.IsEmpty())
            throw KzError(kzUiText("NoteManagerForm_AccountisEmpty"));
        TSetNoteUnderwriteForm form(AccountName(), AccountPassword(), this);
        form.AfterConstruction();
        form.exec();
    });
    Button_AddActive = button("Button_AddActive", [this] { AddActive(); });
}

void TNoteManagerForm::buildServerChoice()
{
    // The service's network, kept per workstation; sending does not use it.
    auto *server = new QWidget(Pages);
    Label_NoteServer = new QLabel(server);
    Button_NoteServer = new QComboBox(server);
    Button_NoteServer->setObjectName(QStringLiteral("Button_NoteServer"));
    // Two blank entries reserve the positions 0 and 1. InitUI sets their texts by index, and the
    // stored setting is that same index, so changing their order would change what saved settings
    // mean.
    Button_NoteServer->addItems({QString(), QString()});
    // `activated` fires on a choice by the user and not on setCurrentIndex, so restoring the saved
    // index in InitData does not write it back.
    connect(Button_NoteServer, &QComboBox::activated, this, [](int index) {
        if (DM_DataAccessForm)
            DM_DataAccessForm->setUserConfigValue(QString::fromLatin1(NoteServerConfig), QString::number(index));
    });
    KzLayouting::Row{Label_NoteServer, Button_NoteServer}.margins(0).attachTo(server);
    Pages->setCornerWidget(server, Qt::TopRightCorner);
}

void TNoteManagerForm::buildCurrentPage(QWidget *page)
{
    NoteGrid = new TKzGrid(page);
    NoteGrid->setObjectName(QStringLiteral("NoteGrid"));
    // No blank entry row: recipients come from the load methods, not from typing in the grid.
    NoteGrid->setNewItemRowVisible(false);
    for (const KzColumnRow &r : noteColumns())
        kzAddColumnFromRow(NoteGrid, r);
    KzLayouting::Column{NoteGrid}.attachTo(page);
}

void TNoteManagerForm::buildHistoryPage(QWidget *page)
{
    Date_From = new QDateEdit(page);
    Date_To = new QDateEdit(page);
    for (QDateEdit *d : {Date_From, Date_To}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    Button_Search = new QPushButton(page);
    // The dates are read at the moment of the click, so the search uses what the two fields show
    // then.
    kzConnectCommand(Button_Search, &QPushButton::clicked, this,
                     [this] { SearchHistory(Date_From->date(), Date_To->date()); });
    LogGrid = new TKzGrid(page);
    LogGrid->setObjectName(QStringLiteral("LogGrid"));
    LogGrid->setNewItemRowVisible(false);
    for (const KzColumnRow &r : logColumns())
        kzAddColumnFromRow(LogGrid, r);
    using namespace KzLayouting;
    // These two labels have no member to reach them by, so their text is set here and InitUI does
    // not renew it.
    Column{
        Row{new QLabel(kzUiText("NoteManagerForm_Form"), page), Date_From,
            new QLabel(kzUiText("NoteManagerForm_To"), page), Date_To, Button_Search, Stretch{}},
        stretch(LogGrid, 1),
    }
        .attachTo(page);
}

TNoteManagerForm::~TNoteManagerForm()
{
    // QPointer clears itself later, in the base class destructors; this makes instance() return
    // null from here on. The comparison keeps the pointer if a newer window has registered itself
    // in the meantime.
    if (noteManagerTheWindow() == this)
        noteManagerTheWindow() = nullptr;
}

void TNoteManagerForm::InitUI()
{
    TMDIForm::InitUI();
    setWindowTitle(kzUiText("NoteManagerForm_Caption"));
    // Pairs each button with its text key. A new button needs an entry here, or it stays without a
    // caption.
    const struct
    {
        QPushButton *button;
        const char *key;
    } captions[] = {{Button_Send, "NoteManagerForm_Send"},
                    {Button_Edit, "NoteManagerForm_Edit"},
                    {Button_Delete, "NoteManagerForm_Delete"},
                    {Button_DeleteEmpty, "NoteManagerForm_DeleteEmpty"},
                    {Button_Account, "NoteManagerForm_Account"},
                    {Button_QueryAccount, "NoteManagerForm_QueryAccount"},
                    {Button_ChangePassword, "NoteManagerForm_ChangePassword"},
                    {Button_ChangeUnderwrite, "NoteManagerForm_ChangeUnderwrite"},
                    {Button_AddActive, "NoteManagerForm_AddActive"},
                    {Button_Search, "NoteManagerForm_Search"}};
    for (const auto &c : captions)
        c.button->setText(kzUiText(c.key));
    Label_NoteServer->setText(kzUiText("NoteManagerForm_NoteServer"));
    Button_NoteServer->setItemText(0, kzUiText("NoteManagerForm_NoteServer_A"));
    Button_NoteServer->setItemText(1, kzUiText("NoteManagerForm_NoteServer_B"));
    Pages->setTabText(0, kzUiText("NoteManagerForm_CurrentPage"));
    Pages->setTabText(1, kzUiText("NoteManagerForm_LogPage"));
    kzSetColumnCaptions(NoteGrid, noteColumns());
    kzSetColumnCaptions(LogGrid, logColumns());
}

// Texts come before data, so the window is labelled even while InitData is still loading. The
// opening is logged last, and FormDestroy logs the closing before the base class takes the form
// down.
void TNoteManagerForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    InitUI();
    kzRunCommand([this] { InitData(); });
    SetSystemLogByOpen(QString::fromLatin1(LogName));
}

void TNoteManagerForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(QString::fromLatin1(LogName)); });
    TMDIForm::FormDestroy(Sender);
}

void TNoteManagerForm::InitData()
{
    if (!DM_DataAccessForm || !DM_ClientForm)
        return;
    noteManagerLoad(NoteConfig, QStringLiteral("NoteManager_GetConfig"), {});
    // Loads the log's columns without rows, so Send can append to NoteLogDataSet even if no
    // history search has been run.
    noteManagerLoad(NoteLogDataSet, QStringLiteral("NoteManager_GetNoteLog"), none(QStringLiteral("Note_Log_ID")));
    QString server;
    // The saved value is taken if it is a number within the list. With two entries "1" selects the
    // second, while "7" or "abc" leaves the selection as it is.
    if (DM_DataAccessForm->userConfigValue(QString::fromLatin1(NoteServerConfig), &server)) {
        bool ok = false;
        const int index = server.toInt(&ok);
        if (ok && index >= 0 && index < Button_NoteServer->count())
            Button_NoteServer->setCurrentIndex(index);
    }
    const QDate today = DM_ClientForm->GetDate();
    Date_From->setDate(today);
    Date_To->setDate(today);
    ApplyRight();
}

// Runs on opening and again after each load of recipients, because the activity button depends on
// m_activities as well as on the user's rights.
void TNoteManagerForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    if (!DM_ClientForm)
        return;
    // The right to insert activities decides whether Button_AddActive is seen; whether it can be
    // pressed also depends on the loaded list allowing activities. A user with the right but a
    // list loaded with `activities` false sees it greyed out.
    const bool active = m_activities && DM_ClientForm->HasRight(QStringLiteral("rcActive"), rtEdit, roInsert);
    const bool account = DM_ClientForm->HasRight(QStringLiteral("rcNote"), rtSystem, roReadOnly);
    const bool send = DM_ClientForm->HasRight(QStringLiteral("rcNoteSend"), rtSystem, roReadOnly);
    Button_AddActive->setVisible(DM_ClientForm->HasRight(QStringLiteral("rcActive"), rtEdit, roInsert));
    Button_AddActive->setEnabled(active);
    // Two separate rights: rcNote shows the account buttons and the network choice, rcNoteSend the
    // buttons that change the list and send. A user may hold either one without the other.
    for (QPushButton *b : {Button_Account, Button_QueryAccount, Button_ChangePassword, Button_ChangeUnderwrite})
        b->setVisible(account);
    Label_NoteServer->setVisible(account);
    Button_NoteServer->setVisible(account);
    for (QPushButton *b : {Button_Send, Button_Edit, Button_Delete, Button_DeleteEmpty})
        b->setVisible(send);
}

// ---------------------------------------------------------------- recipients

void TNoteManagerForm::LoadRecipients(const QString &query, const QString &whereName, const QString &key, bool scoped,
                                      bool activities)
{
    KzWhereParams where;
    where.add(whereName, key);
    // A scoped load passes the names and values of the user's data scope along with the query.
    // That path uses DM_ClientForm unchecked.
    if (scoped)
        noteManagerLoad(NoteDataSet, query, where, TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues());
    else
        noteManagerLoad(NoteDataSet, query, where);
    // Set before ApplyRight, which reads it to enable or disable the activity button.
    m_activities = activities;
    Init();
    ApplyRight();
}

void TNoteManagerForm::LoadRecipientLists(const QString &query, const QString &partyField,
                                          const QStringList &contactIds, const QStringList &partyIds, bool scoped,
                                          bool activities)
{
    // The keys as one "in" condition; no key at all asks for none (the
    // list's structure).
    const auto load = [&](KzDataSet &ds, const QString &field, const QStringList &keys) {
        // The operator is written behind the field name. Keys a and b for Contact_ID give the name
        // "Contact_IDin" with both keys as quoted literals, joined by a comma.
        QStringList quoted;
        for (const QString &key : keys)
            quoted << kzQuotedLiteral(key);
        KzWhereParams where;
        if (quoted.isEmpty())
            where.add(field, NewGUIDText());
        else
            where.add(field + QStringLiteral("in"), quoted.join(u','));
        if (scoped)
            noteManagerLoad(ds, query, where, TDM_ClientForm::DataScopeParams(), DM_ClientForm->DataScopeValues());
        else
            noteManagerLoad(ds, query, where);
    };
    // Runs even when `contactIds` is empty, because it gives NoteDataSet the columns that the rows
    // of the parties are appended to below.
    load(NoteDataSet, QStringLiteral("Contact_ID"), contactIds);
    if (!partyIds.isEmpty()) {
        KzDataSet parties;
        load(parties, partyField, partyIds);
        const QString contact = QStringLiteral("Contact_ID");
        for (parties.First(); !parties.Eof(); parties.Next()) {
            // Keeps a contact from being listed twice. With contact c1 chosen directly and a party
            // that has c1 and c2, c1 is found and skipped, c2 is appended, and the list ends with
            // two rows.
            if (NoteDataSet.Locate(contact, parties.FieldByName(contact).Value()))
                continue;
            NoteDataSet.Append();
            // Fields are matched by name and those unknown to NoteDataSet are left out, so the
            // order of columns need not agree between the two results.
            for (int f = 0; f < parties.FieldCount(); ++f) {
                const QString name = parties.Fields(f).FieldName();
                if (KzField *target = NoteDataSet.FindField(name))
                    target->setValue(parties.Fields(f).Value());
            }
            NoteDataSet.Post();
        }
    }
    m_activities = activities;
    Init();
    ApplyRight();
}

void TNoteManagerForm::Init()
{
    // Without a loaded list there is nothing to reset, and First would have no data to work on.
    if (!NoteDataSet.Active())
        return;
    NoteDataSet.First();
    while (!NoteDataSet.Eof()) {
        NoteDataSet.Edit();
        // Clears the tick whatever the query returned in this column, so a fresh list starts with
        // nobody marked as sent.
        NoteDataSet.FieldByName(QStringLiteral("Cust_Demand1")).setValue(false);
        NoteDataSet.Post();
        NoteDataSet.Next();
    }
    // Makes the loaded rows, the appended ones and the cleared ticks the new base state. Otherwise
    // a CancelUpdates in SendBatch would undo them too and drop the recipients added from parties.
    NoteDataSet.MergeChangeLog();
    NoteDataSet.First();
}

// Works by key, so earlier deletions do not matter. A key is looked up as Contact_ID first and
// then as Cust_ID, matching how the Delete button builds its keys. Each key removes at most one
// row, and an empty key is passed over.
void TNoteManagerForm::removeKeys(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (key.isEmpty())
            continue;
        // Deleted without an entry in the change log, so cancelling a failed batch does not bring
        // the row back.
        if (NoteDataSet.Locate(QStringLiteral("Contact_ID"), key) || NoteDataSet.Locate(QStringLiteral("Cust_ID"), key))
            NoteDataSet.DeleteUnlogged();
    }
}

bool TNoteManagerForm::IsValidMobile(const QString &mobile)
{
    return mobile.trimmed().size() >= 11;
}

void TNoteManagerForm::DeleteInvalid()
{
    if (!NoteDataSet.Active())
        return;
    QStringList marked;
    QSet<QString> seen;
    NoteDataSet.First();
    while (!NoteDataSet.Eof()) {
        const QString mobile = kzFieldText(NoteDataSet, QStringLiteral("Contact_Mobile")).trimmed();
        const bool drop = !IsValidMobile(mobile) || seen.contains(mobile);
        seen.insert(mobile);
        if (drop) {
            const QString contact = kzFieldText(NoteDataSet, QStringLiteral("Contact_ID"));
            marked << (contact.isEmpty() ? kzFieldText(NoteDataSet, QStringLiteral("Cust_ID")) : contact);
        }
        NoteDataSet.Next();
    }
    // Removed by position from the end: two rows may share a key.
    QList<int> rows;
    NoteDataSet.First();
    // Numbers met so far, trimmed, so the same number with stray spaces counts as repeated. For
    // the numbers A, blank, A, B the loop collects rows 2 and 3 and leaves the first A and B.
    QSet<QString> kept;
    for (int r = 1; !NoteDataSet.Eof(); ++r, NoteDataSet.Next()) {
        const QString mobile = kzFieldText(NoteDataSet, QStringLiteral("Contact_Mobile")).trimmed();
        if (!IsValidMobile(mobile) || kept.contains(mobile))
            rows << r;
        kept.insert(mobile);
    }
    Q_UNUSED(marked);
    // Going backwards keeps the remaining positions right: with rows 2 and 3 collected, deleting 3
    // first leaves row 2 where it was.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        NoteDataSet.setRecNo(*it);
        NoteDataSet.DeleteUnlogged();
    }
    NoteDataSet.First();
}

// ---------------------------------------------------------------- account

QString TNoteManagerForm::SealPassword(const QString &plain)
{
    return kzSealAccountPassword(plain);
}

QString TNoteManagerForm::UnsealPassword(const QString &stored)
{
    return kzUnsealAccountPassword(stored);
}

QString TNoteManagerForm::AccountName() const
{
    if (!NoteConfig.Active() || NoteConfig.IsEmpty())
        return QString();
    // Reading a field needs the cursor on the row, and moving the cursor is not a const operation,
    // hence the cast. A call therefore puts NoteConfig back on its first row.
    KzDataSet &c = const_cast<KzDataSet &>(NoteConfig);
    c.First();
    return kzFieldText(c, QStringLiteral("Note_Config_AccountName"));
}

QString TNoteManagerForm::AccountPassword() const
{
    if (!NoteConfig.Active() || NoteConfig.IsEmpty())
        return QString();
    KzDataSet &c = const_cast<KzDataSet &>(NoteConfig);
    c.First();
    // The password is unsealed anew at each call and not kept in the form; NoteConfig holds just
    // the sealed text.
    return UnsealPassword(kzFieldText(c, QStringLiteral("Note_Config_Password")));
}

void TNoteManagerForm::EnsureAccountRow()
{
    // The table is read before it is judged empty, so an account that is already stored does not
    // get a second row beside it.
    if (!NoteConfig.Active())
        noteManagerLoad(NoteConfig, QStringLiteral("NoteManager_GetConfig"), {});
    if (!NoteConfig.IsEmpty())
        return;
    // The row gets its key and is posted to the data set alone; nothing is written to the database
    // here.
    NoteConfig.Append();
    NoteConfig.FieldByName(QStringLiteral("Note_Config_ID")).setValue(NewGUIDText());
    NoteConfig.Post();
}

void TNoteManagerForm::QueryBalance()
{
    if (AccountName().isEmpty() && (NoteConfig.IsEmpty()))
        throw KzError(kzUiText("NoteManagerForm_AccountisEmpty"));
    const int left = NoteServiceSoap::fromSettings().QueryAccount(AccountName(), AccountPassword());
    KzClientMessages::showInformation(kzFormatS(kzUiText("NoteManagerForm_AccountBalance"), {QString::number(left)}));
}

// ---------------------------------------------------------------- sending

bool TNoteManagerForm::SendBatch(const QStringList &numbers)
{
    // Expects Send to have ticked the rows and appended the log rows of this batch already, as
    // pending changes. Success saves the log and keeps the ticks; failure takes both back.
    QString answer;
    try {
        answer =
            NoteServiceSoap::fromSettings().SendSM(AccountName(), AccountPassword(), numbers.join(u','), NoteContent);
    } catch (const NoteServiceSoap::Failure &f) {
        // Earlier batches were merged into NoteDataSet when they succeeded, so this clears the
        // ticks of the current batch and leaves theirs.
        NoteLogDataSet.CancelUpdates();
        NoteDataSet.CancelUpdates();
        // Nothing came back: this batch is lost, the next one is tried.
        if (f.kind() == NoteServiceSoap::FailureKind::Transport) {
            KzClientMessages::showError(f.message());
            return true;
        }
        // Other failures would hit the next batch as well, so they leave Send through the
        // exception.
        throw;
    }
    // The service answers with the word "true" or with the reason for its refusal. That reason
    // becomes the error text, and an empty answer gets a general one.
    if (answer != QLatin1String("true")) {
        NoteLogDataSet.CancelUpdates();
        NoteDataSet.CancelUpdates();
        throw KzError(answer.isEmpty() ? kzUiText("NoteManagerForm_BadReply") : answer);
    }
    DM_DataAccessForm->UpdateData(QStringLiteral("Note_Log"), QStringLiteral("Note_Log_ID"), {&NoteLogDataSet},
                                  QString());
    // Makes the ticks of this batch final, so that cancelling a later batch cannot remove them.
    NoteDataSet.MergeChangeLog();
    return true;
}

void TNoteManagerForm::Send()
{
    // Nothing to send to: said, not silently ignored.
    if (!NoteDataSet.Active() || NoteDataSet.IsEmpty())
        throw KzError(kzUiText("NoteManagerForm_NoRecipient"));
    if (NoteContent.isEmpty())
        throw KzError(kzUiText("NoteManagerForm_NoteContentIsEmpty"));
    if (!NoteConfig.Active() || NoteConfig.IsEmpty())
        throw KzError(kzUiText("NoteManagerForm_AccountisEmpty"));
    // Asks the service for the account's signature and refuses to send without one. This and the
    // checks above come before DeleteInvalid, so a refusal here leaves the list untouched.
    if (NoteServiceSoap::fromSettings().GetUnderwrite(AccountName(), AccountPassword()).trimmed().isEmpty())
        throw KzError(kzUiText("SetNoteUnderwriteForm_IsEmpty"));
    DeleteInvalid();
    // Every number was invalid or repeated: nobody is left to send to.
    if (NoteDataSet.IsEmpty())
        throw KzError(kzUiText("NoteManagerForm_NoRecipient"));
    // Counted after the cleaning, so the progress is measured against the numbers that will really
    // be used.
    const int total = NoteDataSet.RecordCount();
    TDocumentProgressForm progress(
        kzFormatS(kzUiText("NoteManagerForm_SendProgress"), {QString::number(total), QStringLiteral("0")}), this);
    progress.popup();
    QStringList batch;
    NoteDataSet.First();
    for (int row = 1; !NoteDataSet.Eof(); ++row) {
        const QString mobile = kzFieldText(NoteDataSet, QStringLiteral("Contact_Mobile")).trimmed();
        if (!mobile.isEmpty()) {
            batch << mobile;
            // The tick and the log row are made before the service is called. They stay pending
            // until SendBatch confirms or cancels them, which is why both have to be written for a
            // number in the same batch.
            NoteDataSet.Edit();
            NoteDataSet.FieldByName(QStringLiteral("Cust_Demand1")).setValue(true);
            NoteDataSet.Post();
            appendLog(NoteLogDataSet, kzFieldText(NoteDataSet, QStringLiteral("Cust_Name")),
                      kzFieldText(NoteDataSet, QStringLiteral("Contact_Name")), mobile, NoteContent);
        }
        // With BatchSize 85, 200 recipients go out as 85 and 85 from inside the loop and the last
        // 30 after it.
        if (batch.size() == BatchSize) {
            // SendBatch merges or cancels changes in the data set this loop walks through, so the
            // position is noted before and set again after, to let Next continue from the right
            // row.
            const int at = NoteDataSet.RecNo();
            SendBatch(batch);
            batch.clear();
            NoteDataSet.setRecNo(at);
            progress.setText(
                kzFormatS(kzUiText("NoteManagerForm_SendProgress"), {QString::number(total), QString::number(row)}));
            // Lets the progress window repaint during the loop. User input is held back, so no
            // button of this form, Send among them, can be pressed halfway through.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        NoteDataSet.Next();
    }
    // The rest that did not fill a batch. When the count is an exact multiple of 85, nothing is
    // left and no empty request is made.
    if (!batch.isEmpty())
        SendBatch(batch);
    progress.setText(
        kzFormatS(kzUiText("NoteManagerForm_SendProgress"), {QString::number(total), QString::number(total)}));
    KzClientMessages::showInformation(kzUiText("NoteManagerForm_SendCompleted"));
}

void TNoteManagerForm::SendNote(const QString &AMobile, const QString &NoteContent, const QString &Cust_Name,
                                const QString &Contact_Name)
{
    // NoteContent is the parameter here; being static, the method has no access to the form's own
    // text.
    if (NoteContent.isEmpty() || !DM_DataAccessForm)
        return;
    QStringList numbers;
    // One number a line, with any of the three line endings. Blank lines and numbers that are too
    // short are dropped, and the valid ones still go out.
    for (const QString &line : AMobile.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString n = line.trimmed();
        if (IsValidMobile(n))
            numbers << n;
    }
    if (numbers.isEmpty())
        return;
    try {
        // A data set of its own instead of the form's NoteConfig, since no window need be open.
        KzDataSet config;
        noteManagerLoad(config, QStringLiteral("NoteManager_GetConfig"), {});
        if (config.IsEmpty())
            return;
        config.First();
        const QString account = kzFieldText(config, QStringLiteral("Note_Config_AccountName"));
        const QString password = UnsealPassword(kzFieldText(config, QStringLiteral("Note_Config_Password")));
        const NoteServiceSoap service = NoteServiceSoap::fromSettings();
        // A balance that cannot be read counts as 0. At least one number is left at this point, so
        // the comparison below then ends the call without sending.
        int balance = 0;
        try {
            balance = NoteServiceSoap(service).QueryAccount(account, password);
        } catch (const KzError &) {
            balance = 0;
        }
        // All or nothing: three numbers with a balance of 2 send none, rather than the first two.
        if (balance < numbers.size())
            return;
        const QString joined = numbers.join(u',');
        // Logged as sent only when the service said so.
        if (NoteServiceSoap(service).SendSM(account, password, joined, NoteContent) != QLatin1String("true"))
            return;
        KzDataSet log;
        noteManagerLoad(log, QStringLiteral("NoteManager_GetNoteLog"), none(QStringLiteral("Note_Log_ID")));
        // One history row for the whole call, with the numbers joined by commas in Contact_Mobile.
        // Send differs in writing a row for each recipient.
        appendLog(log, Cust_Name, Contact_Name, joined, NoteContent);
        DM_DataAccessForm->UpdateData(QStringLiteral("Note_Log"), QStringLiteral("Note_Log_ID"), {&log}, QString());
    } catch (const KzError &e) {
        // A KzError ends as a line in the program's log, so the caller is not interrupted by a
        // message that could not be sent.
        qWarning("short message not sent: %s", qPrintable(e.message()));
    }
}

// ---------------------------------------------------------------- activities and history

void TNoteManagerForm::AddActive()
{
    if (!NoteDataSet.Active() || NoteDataSet.IsEmpty() || !m_activities)
        return;
    KzDataSet active, list, customers;
    // This query takes a second parameter besides the key, so the condition is built here instead
    // of with none(). It too asks for columns without rows.
    KzWhereParams noActive;
    noActive.add(QStringLiteral("Cust_ID"), NewGUIDText());
    noActive.add(QStringLiteral("Cust_Active_Done"), false);
    noteManagerLoad(active, QStringLiteral("CustomerManagerDM_GetCust_Active"), noActive);
    noteManagerLoad(list, QStringLiteral("CustomerManagerDM_GetCust_Active_List"), none(QStringLiteral("Cust_ID")));
    noteManagerLoad(customers, QStringLiteral("NoteManager_GetCustomer"), none(QStringLiteral("Cust_ID")));
    const QDateTime now = DM_ClientForm->GetDateTime();
    const int total = NoteDataSet.RecordCount();
    TDocumentProgressForm progress(
        kzFormatS(kzUiText("NoteManagerForm_SaveActiveProgress"), {QString::number(total), QStringLiteral("0")}), this);
    progress.popup();
    NoteDataSet.First();
    for (int row = 1; !NoteDataSet.Eof(); ++row, NoteDataSet.Next()) {
        const QString party = kzFieldText(NoteDataSet, QStringLiteral("Cust_ID"));
        // Made up front because two rows need it: the activity as its key and the list row as its
        // link to that activity.
        const QString activeId = NewGUIDText();
        active.Append();
        active.FieldByName(QStringLiteral("Cust_Active_ID")).setValue(activeId);
        active.FieldByName(QStringLiteral("Cust_ID")).setValue(party);
        active.FieldByName(QStringLiteral("Cust_Active_Edit")).setValue(true);
        active.FieldByName(QStringLiteral("User_ID")).setValue(DM_ClientForm->User_ID());
        active.FieldByName(QStringLiteral("User_Name")).setValue(DM_ClientForm->User_Name());
        // Start and end are the same moment, read once before the loop, so all activities of one
        // run carry the same time.
        active.FieldByName(QStringLiteral("Cust_Active_Start")).setValue(now);
        active.FieldByName(QStringLiteral("Cust_Active_End")).setValue(now);
        active.FieldByName(QStringLiteral("Cust_Active_Done")).setValue(false);
        active.FieldByName(QStringLiteral("IsScheduler")).setValue(false);
        active.FieldByName(QStringLiteral("Contact_Name")).setValue(kzFieldText(NoteDataSet, "Contact_Name"));
        active.FieldByName(QStringLiteral("Cust_Active_Name")).setValue(kzUiText("NoteManagerForm_NoteTitle"));
        active.FieldByName(QStringLiteral("Cust_Active_Msg")).setValue(NoteContent);
        active.Post();
        list.Append();
        list.FieldByName(QStringLiteral("Cust_Active_List_ID")).setValue(NewGUIDText());
        list.FieldByName(QStringLiteral("Cust_Active_ID")).setValue(activeId);
        list.FieldByName(QStringLiteral("Cust_ID")).setValue(party);
        list.FieldByName(QStringLiteral("Active_Type")).setValue(0);
        list.Post();
        KzDataSet one;
        KzWhereParams byKey;
        byKey.add(QStringLiteral("Cust_ID"), party);
        noteManagerLoad(one, QStringLiteral("NoteManager_GetCustomer"), byKey);
        // Several recipients can belong to one customer, who is taken up once. Three recipients
        // from two customers give three activities, three list rows and two customer rows.
        if (!one.IsEmpty() && !customers.Locate(QStringLiteral("Cust_ID"), party)) {
            one.First();
            // The row goes in unlogged with its stored Cust_LastTime, and the edit after it is
            // logged. The pending change is thus an update of an existing customer, not the
            // insertion of a new one.
            customers.AppendUnlogged({{QStringLiteral("Cust_ID"), party},
                                      {QStringLiteral("Cust_LastTime"), one.FieldByName("Cust_LastTime").Value()}});
            customers.Edit();
            customers.FieldByName(QStringLiteral("Cust_LastTime")).setValue(QDateTime(now.date(), QTime(0, 0)));
            customers.Post();
        }
        progress.setText(
            kzFormatS(kzUiText("NoteManagerForm_SaveActiveProgress"), {QString::number(total), QString::number(row)}));
    }
    // Every activity, link and last contact, or none.
    KzUnitOfWork work(*DM_DataAccessForm);
    // Tables, key fields and data sets are matched by position: Customers with Cust_ID and
    // `customers`, and so on. All three lists must keep the same order.
    DM_DataAccessForm->UpdateData(QStringLiteral("Customers,Cust_Active,Cust_Active_List"),
                                  QStringLiteral("Cust_ID,Cust_Active_ID,Cust_Active_List_ID"),
                                  {&customers, &active, &list}, QString());
    // Reached only if UpdateData did not throw; an exception leaves the unit uncommitted and skips
    // the message of completion.
    work.commit();
    KzClientMessages::showInformation(kzUiText("NoteManagerForm_SaveActiveCompleted"));
}

void TNoteManagerForm::SearchHistory(const QDate &from, const QDate &to)
{
    // An invalid date leaves the rows shown so far as they are.
    if (!from.isValid() || !to.isValid())
        return;
    // Both bounds are midnight and still take in the whole last day, because appendLog stores
    // Note_Log_Date at 00:00. Searching from and to the same day finds all rows logged on it.
    KzWhereParams where;
    where.add(QStringLiteral("Note_Log_Date>="), QDateTime(from, QTime(0, 0)));
    where.add(QStringLiteral("Note_Log_Date<="), QDateTime(to, QTime(0, 0)));
    // A system account searches the log without further limits. Other users go through a second
    // query, which also gets their name and module as quoted literals, in the order of the two
    // placeholders.
    if (DM_ClientForm->IsSystemAccount())
        noteManagerLoad(NoteLogDataSet, QStringLiteral("NoteManager_GetNoteLog"), where);
    else
        noteManagerLoad(
            NoteLogDataSet, QStringLiteral("NoteManager_GetNoteLog_1"), where, QStringLiteral("&User,&Right_Module_ID"),
            {kzQuotedLiteral(DM_ClientForm->User_Name()), kzQuotedLiteral(DM_ClientForm->Right_Module_ID())});
}
