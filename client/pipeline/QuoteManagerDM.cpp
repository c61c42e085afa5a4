/*
 * Loads quotations and their lines and runs the operations on the current quotation. A search
 * replaces the rows of m_quotes and restarts a one-shot timer, as does each move in the list; when
 * the timer fires, LoadDetail fetches the lines. New and renewed quotations are appended to
 * m_quotes and handed to the editor, which works on that same data set. A review is saved under a
 * row lock after the stored flag has been read again. Conversions, contracts and expenses only
 * read the current row and pass its values on, choosing the target by CurrentKind.
 */
#include "client/pipeline/QuoteManagerDM.h"

#include <QScopeGuard>
#include <QTimer>

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzDocumentReview.h"
#include "client/core/KzListedRow.h"
#include "client/core/KzRights.h"
#include "client/core/KzScopeGuard.h"
#include "client/core/KzUiText.h"
#include "client/core/KzUnitOfWork.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzProductsServices.h"
#include "client/faces/KzSalesServices.h"
#include "client/pipeline/ContractManagerDM.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

const QString kQuote_ID = QStringLiteral("Quote_ID");
const QString kReview = QStringLiteral("Quote_Review");

// Answers no while the client module does not exist, so nothing is granted then.
bool held(const char *rightClass, TUserRightOper oper)
{
    return DM_ClientForm && DM_ClientForm->HasRight(QString::fromLatin1(rightClass), rtEdit, oper);
}

// Hiding a menu item is not the guard: a command can also come from a script
// or a double click.
void require(bool granted)
{
    // Callers run this before they touch m_quotes, so a refusal leaves the list as it was.
    if (!granted)
        throw KzError(kzUiText(QStringLiteral("MainForm_NotRight")));
}

QDateTime serverDay()
{
    // The time part is fixed at 00:00, so stamps made from this hold whole days.
    return QDateTime(DM_ClientForm->GetDate(), QTime(0, 0));
}

TQuoteEditType kindOf(int value)
{
    // Folds every other value into customer: 1 and 2 are kept, while -1 or 7 becomes 0.
    return value == qetProvide ? qetProvide : value == qetChannel ? qetChannel : qetCustomer;
}

} // namespace

TQuoteManagerDMForm::TQuoteManagerDMForm(QObject *owner) : TDM_RootForm(owner)
{
    setObjectName(QString::fromLatin1(RegistryName));
    m_quotes.setName(QStringLiteral("QuoteDataSet"));
    Quote_DetailDataSet.setName(QStringLiteral("Quote_DetailDataSet"));
    TempDataSet.setName(QStringLiteral("TempDataSet"));
    QuoteDataSource = new KzDataSource(&m_quotes, this);
    QuoteDataSource->setObjectName(QStringLiteral("QuoteDataSource"));
    Quote_DetailDataSource = new KzDataSource(&Quote_DetailDataSet, this);
    Quote_DetailDataSource->setObjectName(QStringLiteral("Quote_DetailDataSource"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1DelayMs);
    // One shot per start: each restart pushes the load back by the full delay, and it does not
    // repeat.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Set only once Timer1 exists, because the handler uses it and filling the data set may
    // already move the current row.
    m_quotes.AfterScroll = [this](KzDataSet &) { QuoteDataSetAfterScroll(); };
    // Both lists with their columns and no rows: a key no quotation has.
    m_quotes.setData(FetchList(qetCustomer, {kQuote_ID}, {NewGUIDText()}, QString()));
    // Called directly instead of through the timer, so the line list has its columns as soon as
    // the module is built.
    LoadDetail();
    InitData();
}

TQuoteManagerDMForm::~TQuoteManagerDMForm() = default;

void TQuoteManagerDMForm::setWindow(IQuoteManagerWindow *window)
{
    m_window = window;
    // A QPointer can only follow a QObject, hence the cast. The flag remembers whether it worked,
    // because a null pointer alone could mean either a destroyed window or one that was never a
    // QObject.
    m_windowLife = dynamic_cast<QObject *>(window);
    m_windowTracked = m_windowLife != nullptr;
}

IQuoteManagerWindow *TQuoteManagerDMForm::Window() const
{
    // A tracked window that has been destroyed reads as null. One that is not a QObject cannot be
    // tracked, so its owner must call setWindow with null before it goes.
    return m_windowTracked && !m_windowLife ? nullptr : m_window;
}

// ---------------------------------------------------------------- loading

QString TQuoteManagerDMForm::ListQuery(int QuoteType)
{
    // Each kind has its own catalogue query; the default serves customers and any value outside
    // the known kinds.
    switch (QuoteType) {
    case qetProvide: return QStringLiteral("QuoteManager_MainByProvide");
    case qetChannel: return QStringLiteral("QuoteManager_MainByChannel");
    default: return QStringLiteral("QuoteManager_Main");
    }
}

KzDataPacket TQuoteManagerDMForm::FetchList(int QuoteType, const QVariantList &params, const QVariantList &values,
                                            const QString &keyword)
{
    // The keyword goes in as a like pattern: the catalogue doubles its quotes.
    return DM_DataAccessForm->GetData(ListQuery(QuoteType), params, values,
                                      TDM_ClientForm::DataScopeParams() + QStringLiteral(",&str"),
                                      DM_ClientForm->DataScopeValues() << keyword);
}

KzQuoteFilter kzQuoteFilter(int QuoteType, const KzDocumentFilter &bar)
{
    KzQuoteFilter filter;
    filter.QuoteType = QuoteType;
    filter.From = bar.From;
    filter.To = bar.To;
    // Trimmed so that a keyword of blanks counts as empty and matches everything. The dates are
    // copied as they are; Search decides whether they apply.
    filter.Keyword = bar.Keyword.trimmed();
    return filter;
}

void TQuoteManagerDMForm::SearchParty(int QuoteType, const KzDocumentFilter &bar)
{
    Search(kzQuoteFilter(QuoteType, bar));
}

void TQuoteManagerDMForm::Search()
{
    IQuoteManagerWindow *window = Window();
    // Without a window the default filter applies: customer kind, invalid dates and no keyword,
    // which means customer quotations of every date.
    Search(window ? window->QuoteFilter() : KzQuoteFilter());
}

void TQuoteManagerDMForm::Search(const KzQuoteFilter &Filter)
{
    // Normalised once, so that the query chosen by FetchList and the Quote_Type condition below
    // cannot disagree.
    const TQuoteEditType kind = kindOf(Filter.QuoteType);
    QVariantList params;
    QVariantList values;
    // One date alone is ignored: with From set and To empty, no date condition is added. Params
    // and values are filled in step because they pair by position.
    if (Filter.From.isValid() && Filter.To.isValid()) {
        params << QStringLiteral("Quote_Date>=") << QStringLiteral("Quote_Date<=");
        values << DM_ClientForm->GetKzDate(Filter.From) << DM_ClientForm->GetKzDate(Filter.To);
    }
    params << QStringLiteral("Quote_Type");
    values << int(kind);
    // Fetched before the list is touched, so a failing query leaves the old rows in place.
    const KzDataPacket rows = FetchList(kind, params, values, Filter.Keyword.trimmed());
    m_quotes.DisableControls();
    // Enables the controls again on every way out, also when setData throws.
    const auto enable = qScopeGuard([this] { m_quotes.EnableControls(); });
    m_quotes.setData(rows);
    // Restarted here explicitly, so the lines are reloaded for the new rows whether or not setData
    // reports a move.
    Timer1->stop();
    Timer1->start();
}

void TQuoteManagerDMForm::SearchBySerialNO(const QString &SerialNO)
{
    // There is no condition on Quote_Type, so the rows found may be of different kinds. This is
    // why CurrentKind looks at the row before it asks the window.
    const KzDataPacket rows = DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"),
                                                         {QStringLiteral("Quote_SerialNO")}, {SerialNO});
    m_quotes.DisableControls();
    const auto enable = qScopeGuard([this] { m_quotes.EnableControls(); });
    m_quotes.setData(rows);
    Timer1->stop();
    Timer1->start();
}

void TQuoteManagerDMForm::QuoteDataSetAfterScroll()
{
    // Quick moves collapse into one load: with moves at 0, 100 and 180 ms, the lines are fetched
    // once, at about 380 ms, for the row then current.
    Timer1->stop();
    Timer1->start();
}

void TQuoteManagerDMForm::Timer1Timer()
{
    // The timer has already stopped after firing; this matters when the method is called directly,
    // as it drops a load still pending.
    Timer1->stop();
    LoadDetail();
}

void TQuoteManagerDMForm::LoadDetail()
{
    // An empty list and a row with a blank key both give an empty id, and so both take the branch
    // that matches a fresh GUID and finds no lines.
    const QString id = kzHasRows(m_quotes) ? currentText("Quote_ID") : QString();
    // Without a current quotation the list is empty with its columns, also
    // when lines were stored with an empty key.
    if (id.isEmpty())
        Quote_DetailDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_Detail"),
                                                               {QStringLiteral("Quote_Detail_ID")}, {NewGUIDText()}));
    else
        Quote_DetailDataSet.setData(
            DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_Detail"), {kQuote_ID}, {id}));
}

QString TQuoteManagerDMForm::currentText(const char *field) const
{
    return kzFieldText(m_quotes, QString::fromLatin1(field));
}

TQuoteEditType TQuoteManagerDMForm::CurrentKind() const
{
    if (kzHasRows(m_quotes) && m_quotes.FindField(QStringLiteral("Quote_Type"))) {
        const QVariant stored = kzFieldValue(m_quotes, QStringLiteral("Quote_Type"));
        bool ok = false;
        const int value = stored.toInt(&ok);
        // The null test is needed because a null value can convert to 0, which would pass for
        // customer. Null, non-numeric and out-of-range values fall through to the window's kind.
        if (!stored.isNull() && ok && value >= qetCustomer && value <= qetChannel)
            return TQuoteEditType(value);
    }
    IQuoteManagerWindow *window = Window();
    return kindOf(window ? window->CurrentQuoteEditType() : qetCustomer);
}

bool TQuoteManagerDMForm::askYes(const char *key) const
{
    const QString text = kzUiText(QString::fromLatin1(key));
    // A set Ask answers in place of the message box, so no dialog opens.
    if (Ask)
        return Ask(text);
    return QueryMessage(text) == KzClientMessages::Yes;
}

// ---------------------------------------------------------------- rights

bool TQuoteManagerDMForm::MayNew()
{
    // Needs both rights; a renewal goes by MayCreate alone.
    return held("rcContract", roInsert) && MayCreate();
}

bool TQuoteManagerDMForm::MayCreate()
{
    return held("rcQuote", roInsert);
}

bool TQuoteManagerDMForm::MayEdit()
{
    return held("rcQuote", roEdit);
}

bool TQuoteManagerDMForm::MayDelete()
{
    return held("rcQuote", roDelete);
}

// ---------------------------------------------------------------- new, renewal, edit, delete

void TQuoteManagerDMForm::appendNew(const QVariantMap &copied, TQuoteEditType kind)
{
    // A row still being edited is given up, unsaved, before the new one is appended.
    if (kzEditing(m_quotes))
        m_quotes.Cancel();
    m_quotes.Append();
    // Nulls are skipped, and so are names the present list has no column for, since the list's
    // columns depend on the query that filled it.
    for (auto it = copied.cbegin(); it != copied.cend(); ++it)
        if (!it.value().isNull() && m_quotes.FindField(it.key()))
            m_quotes.FieldByName(it.key()).setValue(it.value());
    // Read once, so the creation date and the quotation date agree even around midnight.
    const QDateTime today = serverDay();
    // These assignments must stay after the copy loop: a renewal copies every column, the old
    // Quote_ID and dates included, and they are overwritten here.
    m_quotes.FieldByName(kQuote_ID).setValue(NewGUIDText());
    m_quotes.FieldByName(QStringLiteral("Quote_UserName")).setValue(DM_ClientForm->User_Name());
    m_quotes.FieldByName(QStringLiteral("Quote_CreateDate")).setValue(today);
    m_quotes.FieldByName(QStringLiteral("Quote_Date")).setValue(today);
    m_quotes.FieldByName(QStringLiteral("Quote_Type")).setValue(int(kind));
}

void TQuoteManagerDMForm::openEditor(TQuoteType type, TQuoteEditType kind, const QString &reNewID)
{
    KzQuoteEditorRequest request;
    // The editor gets the list's own data set, not a copy, so it works on the row that is current
    // at this moment.
    request.DataSet = &m_quotes;
    request.QuoteType = type;
    request.QuoteEditType = kind;
    request.ReNewID = reNewID;
    // The editor saves or cancels the row; the list stays on the saved one.
    KzQuoteContractFace::get().ShowQuoteEditor(request);
}

void TQuoteManagerDMForm::NewQuote()
{
    require(MayNew());
    // The new quotation is made out to the party of the current one, and so
    // takes that quotation's kind.
    const TQuoteEditType kind = CurrentKind();
    // Kind and party are read before appendNew, because Append makes the new, blank row the
    // current one. On an empty list the map stays empty and the quotation starts without a party.
    QVariantMap party;
    if (kzHasRows(m_quotes)) {
        party.insert(QStringLiteral("Quote_CustID"), kzFieldValue(m_quotes, QStringLiteral("Quote_CustID")));
        party.insert(QStringLiteral("Quote_Customer"), kzFieldValue(m_quotes, QStringLiteral("Quote_Customer")));
    }
    appendNew(party, kind);
    openEditor(QTNew, kind, QString());
}

void TQuoteManagerDMForm::ReNewQuote()
{
    if (!kzHasRows(m_quotes))
        return;
    require(MayCreate());
    const TQuoteEditType kind = CurrentKind();
    // Saved before appendNew moves off the old row; the editor receives it as ReNewID to know
    // which quotation is being renewed.
    const QString oldID = currentText("Quote_ID");
    // Every column of the old head, then what makes it a new document.
    QVariantMap copied = m_quotes.CurrentValues();
    // appendNew does not set these three, so left in the map they would carry the old number and
    // review stamp into the new quotation.
    for (const char *fresh : {"Quote_SerialNO", "Quote_ReviewUserName", "Quote_ReviewDate"})
        copied.remove(QString::fromLatin1(fresh));
    appendNew(copied, kind);
    // The copy brought the old flag along; without this, renewing a reviewed quotation would give
    // one that starts out reviewed.
    m_quotes.FieldByName(kReview).setValue(false);
    openEditor(QTNew, kind, oldID);
}

void TQuoteManagerDMForm::EditQuote()
{
    if (!kzHasRows(m_quotes))
        return;
    // Without the Edit right the quotation is only shown; a reviewed one the
    // editor shows read-only anyway.
    openEditor(MayEdit() ? QTEdit : QTReadOnly, CurrentKind(), QString());
}

void TQuoteManagerDMForm::DeleteQuote()
{
    if (!kzHasRows(m_quotes))
        return;
    require(MayDelete());
    // The customer module re-reads the stored quotation, refuses a reviewed
    // one, asks, deletes the head with its lines and drops it from the lists.
    KzCustomersFace::get().DeleteQuoteByID(m_quotes, QString());
}

// ---------------------------------------------------------------- review

void TQuoteManagerDMForm::saveReview(bool reviewed)
{
    // A quotation already in the wanted state ends here, before the right is checked or the user
    // is asked.
    if (!kzHasRows(m_quotes) || kzFieldValue(m_quotes, kReview).toBool() == reviewed)
        return;
    kzCheckReviewRight(QStringLiteral("rcQuoteReview"));
    if (!askYes(reviewed ? "QuoteManagerForm_Quote_ReviewQuery" : "QuoteManagerForm_Quote_UnReviewQuery"))
        return;
    // Id and kind are taken now, for the lock, the re-read and the later refresh of the list.
    const QString id = currentText("Quote_ID");
    const int kind = CurrentKind();
    bool changed = false;
    {
        // The stored flag decides, read with the row held so that no other
        // review or a delete slips in before the save.
        KzUnitOfWork work(*DM_DataAccessForm);
        DM_DataAccessForm->GetData(QStringLiteral("DM_Client_LockOrder"), {}, {},
                                   QStringLiteral("&ReviewTable,&PrimaryName,&PrimaryValue"),
                                   {QStringLiteral("Quote"), kQuote_ID, kzQuotedLiteral(id)});
        KzDataSet stored;
        stored.setData(DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"), {kQuote_ID}, {id}));
        // No stored row means it was deleted meanwhile; an equal flag means someone else got there
        // first. Either way nothing is written and changed stays false.
        if (!stored.IsEmpty() && kzFieldValue(stored, kReview).toBool() != reviewed) {
            m_quotes.Edit();
            m_quotes.FieldByName(kReview).setValue(reviewed);
            if (reviewed) {
                m_quotes.FieldByName(QStringLiteral("Quote_ReviewUserName")).setValue(DM_ClientForm->User_Name());
                m_quotes.FieldByName(QStringLiteral("Quote_ReviewDate")).setValue(serverDay());
            } else {
                // Taking a review back also removes who reviewed and when, so an unreviewed
                // quotation carries no stamp.
                m_quotes.FieldByName(QStringLiteral("Quote_ReviewUserName")).setValue(QString());
                m_quotes.FieldByName(QStringLiteral("Quote_ReviewDate")).Clear();
            }
            // Ends the edit in the local data set only; UpdateData below sends the change to the
            // database.
            m_quotes.Post();
            {
                // Covers both the update and the commit: if either throws, the local change is
                // dropped and the list does not show a review that was not stored.
                const KzRestoreOnFailure onFailure([&] { kzDiscardChanges(m_quotes); });
                DM_DataAccessForm->UpdateData(QStringLiteral("Quote"), kQuote_ID, {&m_quotes}, QString());
                work.commit();
            }
            changed = true;
        }
    }
    // Runs after the unit of work has ended. The column Product_Storage_Name tells which query
    // filled the list, so the row is read again by the same kind of query and fits the columns
    // shown.
    if (!changed) {
        // Reviewed, unreviewed or deleted by someone else meanwhile: the list
        // shows it as stored.
        const KzDataPacket now = m_quotes.FindField(QStringLiteral("Product_Storage_Name"))
            ? FetchList(kind, {kQuote_ID}, {id}, QString())
            : DM_DataAccessForm->GetData(QStringLiteral("QuoteManager_GetMainBySerialNO"), {kQuote_ID}, {id});
        if (kzRefreshListedRow(m_quotes, kQuote_ID, id, now))
            LoadDetail();
    }
}

void TQuoteManagerDMForm::Review()
{
    saveReview(true);
}

void TQuoteManagerDMForm::UnReview()
{
    saveReview(false);
}

// ---------------------------------------------------------------- follow-up documents

void TQuoteManagerDMForm::ConvertSale()
{
    // Only a reviewed quotation becomes an order.
    if (!kzHasRows(m_quotes) || !kzFieldValue(m_quotes, kReview).toBool())
        return;
    const QString id = currentText("Quote_ID");
    // CurrentKind returns one of these three kinds and nothing else, so the switch needs no
    // default.
    switch (CurrentKind()) {
    case qetProvide:
        // The data set is reused from one conversion to the next, so it is closed before the
        // products module gets it.
        TempDataSet.Close();
        KzProductsFace::get().ConvertToStock(TempDataSet, id);
        break;
    // Channel and customer quotations share one conversion; only the last argument tells them
    // apart, 1 for channel and 0 for customer.
    case qetChannel: KzCustomersFace::get().ConvertSaleByQuoteID(id, QString(), 1); break;
    case qetCustomer: KzCustomersFace::get().ConvertSaleByQuoteID(id, QString(), 0); break;
    }
}

void TQuoteManagerDMForm::AddContract()
{
    // As for an order, the quotation must be reviewed; otherwise the call ends silently.
    if (!kzHasRows(m_quotes) || !kzFieldValue(m_quotes, kReview).toBool())
        return;
    // The values are copied out of the row first, so the calls below do not depend on which row is
    // current by then.
    const QString party = currentText("Quote_CustID");
    const QString name = currentText("Quote_Customer");
    const QString contact = currentText("Quote_Contact");
    const QString serialNO = currentText("Quote_SerialNO");
    const KzMoney total = m_quotes.FieldByName(QStringLiteral("Quote_Money")).AsCurrency();
    TContractManagerDMForm *contracts = TContractManagerDMForm::Instance();
    // The contract module does not exist before a login, and then no contract is made.
    if (!contracts)
        return;
    switch (CurrentKind()) {
    case qetCustomer:
        contracts->NewContractbyCustomer(party, name, contact, QString(), QString(), serialNO, total);
        break;
    case qetProvide: contracts->NewContractbyProvide(party, name, contact, serialNO, total); break;
    case qetChannel: contracts->NewContractbyChannel(party, name, contact, QString(), serialNO, total); break;
    }
}

void TQuoteManagerDMForm::AddExpense()
{
    if (!kzHasRows(m_quotes))
        return;
    const TQuoteEditType kind = CurrentKind();
    const QString party = currentText("Quote_CustID");
    // The party's key goes into just one of three places, by kind: customer, supplier or channel.
    // For a supplier quotation the second is filled and the other two are empty. Unlike the
    // conversions, this does not ask for a review.
    KzSalesFace::get().AddExpenseByOrderID(currentText("Quote_SerialNO"), kind == qetCustomer ? party : QString(),
                                           currentText("Quote_Customer"), kind == qetProvide ? party : QString(),
                                           kind == qetChannel ? party : QString());
}

void TQuoteManagerDMForm::ViewExpense()
{
    if (!kzHasRows(m_quotes))
        return;
    // Looks expenses up by the quotation's number, the same value AddExpense passes when it makes
    // one.
    KzSalesFace::get().ViewExpenseByOrderID(currentText("Quote_SerialNO"));
}
