/*
 * Posts, edits and deletes receipt and payment lines on payment accounts, and saves or deletes the
 * accounts themselves. The writing operations open a unit with RunInWork, take the account locks
 * first and only then look up or change rows, so what they find still holds when they save. Both
 * posting methods go through findOrMakeAccount, whose `made` dataset travels on to save so that a
 * new account and its first line leave in one update. Where setBalance is called it comes after
 * the save, because it works from the stored lines. KzSessionAccounts at the end only forwards to
 * these methods.
 */
#include "client/orders/KzAccountPostings.h"

#include <QDateTime>

#include <algorithm>

#include "client/core/DM_ClientStock.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QString kAccountTable = QStringLiteral("Sale_Prior_Gathering");
const QString kAccountKey = QStringLiteral("Sale_Prior_Gathering_ID");
const QString kCompanyField = QStringLiteral("Sale_Prior_Gathering_Company_ID");
const QString kLockQuery = QStringLiteral("DM_Client_LockSerialSeries");

QString sideName(KzLineSide side)
{
    return side == KzLineSide::In ? QStringLiteral("In") : QStringLiteral("Out");
}

// Builds a column name of one side's line table: In with "Money" gives
// "Sale_Prior_Gathering_In_Money". One body of code can serve both tables only while their columns
// differ in nothing but this In/Out part.
QString lineField(KzLineSide side, const char *item)
{
    return QStringLiteral("Sale_Prior_Gathering_%1_%2").arg(sideName(side), QLatin1String(item));
}

// Slot of a side in m_emptyLines and m_haveEmptyLines, which hold two entries each.
int sideIndex(KzLineSide side)
{
    return side == KzLineSide::In ? 0 : 1;
}

} // namespace

// `data` is kept by reference and must outlive this object. The user name is stamped on the lines
// PostLine builds; PostPendingLine leaves the user column as its dataset has it.
KzAccountPostings::KzAccountPostings(IKzStockData &data, QString userName)
    : m_data(data), m_userName(std::move(userName))
{
}

// Applying it twice changes nothing, so callers may pass a raw or an already filed currency: ""
// gives "RMB", and "RMB" stays "RMB".
QString KzAccountPostings::AccountCurrency(const QString &CurrencyFormat)
{
    return CurrencyFormat.isEmpty() ? QStringLiteral("RMB") : CurrencyFormat;
}

QString KzAccountPostings::LineTable(KzLineSide side)
{
    return QStringLiteral("Sale_Prior_Gathering_%1").arg(sideName(side));
}

// Also serves as the identity test for accounts: company C1 with "" and C1 with "RMB" both give
// "PriorGathering:C1:RMB", so comparing names treats them as one account where comparing the raw
// keys would not.
QString KzAccountPostings::LockName(const KzAccountKey &key)
{
    return QStringLiteral("PriorGathering:%1:%2").arg(key.Company_ID, AccountCurrency(key.CurrencyFormat));
}

void KzAccountPostings::LockAccounts(const QList<KzAccountKey> &accounts)
{
    if (!m_data.InWork())
        throw KzError(QStringLiteral("payment accounts are locked only inside a unit of work"));
    // m_locked describes one unit only. A new work number means the remembered names belong to an
    // earlier unit, and keeping them would skip locks this unit has yet to take.
    if (m_data.WorkNumber() != m_lockedUnit) {
        m_lockedUnit = m_data.WorkNumber();
        m_locked.clear();
    }
    QStringList names;
    for (const KzAccountKey &key : accounts) {
        const QString name = LockName(key);
        // Drops names the unit already holds and repeats within this call, such as an old and a
        // new key that turn out to be the same account.
        if (!m_locked.contains(name) && !names.contains(name))
            names.append(name);
    }
    // A fixed order keeps two sessions from waiting on each other: given C2 and C1 in either
    // order, both ask for C1 first, so one simply queues behind the other.
    names.sort();
    for (const QString &name : names) {
        // Values for the & placeholders are passed as quoted literals, unlike the plain field and
        // value pairs given to GetData. The name is remembered only after the call returns, so a
        // lock that failed with an exception is not taken for held.
        m_data.ExecSQL(kLockQuery, {}, {}, QStringLiteral("&Series"), {kzQuotedLiteral(name)}, QString());
        m_locked.insert(name);
    }
}

// Reads without a lock, so another session may add or remove the account right after; the posting
// methods do their own lookup under the lock instead.
QString KzAccountPostings::FindAccount(const QString &companyID, const QString &currencyFormat)
{
    KzDataSet found;
    found.setData(m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                                 {kCompanyField, QStringLiteral("Account_Currency")},
                                 {companyID, AccountCurrency(currencyFormat)}, QString(), {kzNull()}));
    return found.IsEmpty() ? QString() : found.FieldByName(kAccountKey).AsString();
}

// Expects the account's lock to be held and `currency` to be in its filed form already. `made`
// reports the outcome: closed when the account was found, open with one pending row when it was
// made.
QString KzAccountPostings::findOrMakeAccount(TPriorGatheringType kind, const QString &companyID,
                                             const QString &currency, KzDataSet &made)
{
    made.setData(m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                                {kCompanyField, QStringLiteral("Account_Currency")}, {companyID, currency}, QString(),
                                {kzNull()}));
    if (!made.IsEmpty()) {
        const QString id = made.FieldByName(kAccountKey).AsString();
        // Closing is what marks the account as found: the callers set AccountMade from
        // made.Active(), and save adds the account table only for an open dataset with changes.
        made.Close();
        return id;
    }
    // The query that found no row still delivered the columns, so the new account can be appended
    // to the same dataset. Its id is made here because the line needs it before anything is saved.
    const QString id = NewGUIDText();
    made.Append();
    made.FieldByName(kAccountKey).setValue(id);
    made.FieldByName(kCompanyField).setValue(companyID);
    made.FieldByName(QStringLiteral("Sale_Prior_Gathering_Company_Name")).setValue(companyName(kind, companyID));
    made.FieldByName(QStringLiteral("CurrencyFormat")).setValue(currency);
    // The balance is set from the lines once the first line is saved.
    made.FieldByName(QStringLiteral("Sale_Prior_Gathering_Money")).setAsCurrency(KzMoney());
    made.Post();
    return id;
}

// Looks up the party's name in the table its kind points to, for instance Cust_Name by Cust_ID for
// pgtCustomer. The result is empty for pgtNull and for a party that is not found, and the account
// is then made without a name.
QString KzAccountPostings::companyName(TPriorGatheringType kind, const QString &companyID)
{
    QString query, key, name;
    switch (kind) {
    case pgtCustomer:
        query = QStringLiteral("DM_Client_GetCust_Name");
        key = QStringLiteral("Cust_ID");
        name = QStringLiteral("Cust_Name");
        break;
    case pgtChannel:
        query = QStringLiteral("DM_Client_GetChannel_Name");
        key = QStringLiteral("Channel_ID");
        name = QStringLiteral("Channel_Name");
        break;
    case pgtProvide:
        query = QStringLiteral("DM_Client_GetProvide_Name");
        key = QStringLiteral("Provide_ID");
        name = QStringLiteral("Provide_Name");
        break;
    case pgtNull: return QString();
    }
    KzDataSet rows;
    rows.setData(m_data.GetData(query, {key}, {companyID}, QString(), {kzNull()}));
    return rows.IsEmpty() ? QString() : rows.FieldByName(name).AsString();
}

// Addresses the account by company and currency, not by id, so both must be the values it is filed
// under and `currency` must already have passed through AccountCurrency.
void KzAccountPostings::setBalance(const QString &companyID, const QString &currency)
{
    m_data.ExecSQL(QStringLiteral("PriorGatheringManagerDM_SetBalance"), {}, {},
                   QStringLiteral("&Company_ID,&CurrencyFormat"),
                   {kzQuotedLiteral(companyID), kzQuotedLiteral(currency)}, QString());
}

// Gives `lines` the columns of the side's table and no rows. The query asks for a freshly made
// GUID, which no stored line has; the packet is then kept, so later postings on that side need no
// query.
void KzAccountPostings::emptyLines(KzLineSide side, KzDataSet &lines)
{
    const int i = sideIndex(side);
    if (!m_haveEmptyLines[i]) {
        m_emptyLines[i] = m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetDetail_%1").arg(sideName(side)),
                                         {lineField(side, "ID")}, {NewGUIDText()}, QString(), {kzNull()});
        m_haveEmptyLines[i] = true;
    }
    lines.setData(m_emptyLines[i]);
}

// Tables, keys and datasets are parallel lists, so their order must agree: for In, the tables
// "Sale_Prior_Gathering_In,Sale_Prior_Gathering" go with {&lines, &made}. An account that was
// found leaves `made` closed and takes the branch for the line alone.
void KzAccountPostings::save(KzLineSide side, KzDataSet &lines, KzDataSet &made)
{
    if (made.Active() && made.ChangeCount() > 0) {
        m_data.UpdateData(LineTable(side) + QLatin1Char(',') + kAccountTable,
                          lineField(side, "ID") + u',' + kAccountKey, {&lines, &made}, QString());
    } else {
        m_data.UpdateData(LineTable(side), lineField(side, "ID"), {&lines}, QString());
    }
}

KzAccountPostings::Posted KzAccountPostings::PostLine(KzLineSide side, TPriorGatheringType kind, KzMoney amount,
                                                      const QString &companyID, const QString &currencyFormat,
                                                      const QString &orderID, const QString &memo, const QDate &date)
{
    // Checked before the unit opens, so a refused posting takes no lock and makes no account.
    if (companyID.isEmpty())
        throw KzError(QString());
    const QString currency = AccountCurrency(currencyFormat);
    Posted posted;
    m_data.RunInWork([&] {
        LockAccounts({{companyID, currency}});
        KzDataSet made;
        posted.AccountID = findOrMakeAccount(kind, companyID, currency, made);
        posted.AccountMade = made.Active();
        KzDataSet lines;
        emptyLines(side, lines);
        lines.Append();
        lines.FieldByName(lineField(side, "ID")).setValue(NewGUIDText());
        lines.FieldByName(kAccountKey).setValue(posted.AccountID);
        lines.FieldByName(lineField(side, "Money")).setAsCurrency(amount);
        lines.FieldByName(lineField(side, "OrderID")).setValue(orderID);
        lines.FieldByName(lineField(side, "Date")).setAsDateTime(date.startOfDay());
        lines.FieldByName(lineField(side, "User")).setValue(m_userName);
        lines.FieldByName(lineField(side, "Memo")).setValue(memo);
        lines.Post();
        // `lines` is local to this unit, so its values are copied out for the caller here.
        posted.Line = lines.CurrentValues();
        save(side, lines, made);
        // Must follow save: the balance is computed from stored lines, and a newly made account
        // has no row to set before then.
        setBalance(companyID, currency);
    });
    return posted;
}

KzAccountPostings::Posted KzAccountPostings::PostPendingLine(KzLineSide side, TPriorGatheringType kind,
                                                             KzDataSet &lines, const QString &companyID,
                                                             const QString &currencyFormat)
{
    if (companyID.isEmpty())
        throw KzError(QString());
    const QString currency = AccountCurrency(currencyFormat);
    Posted posted;
    m_data.RunInWork([&] {
        LockAccounts({{companyID, currency}});
        KzDataSet made;
        posted.AccountID = findOrMakeAccount(kind, companyID, currency, made);
        posted.AccountMade = made.Active();
        // The line goes to the account the posting found or made, not to the
        // one (if any) its editor saw before.
        if (lines.State() == KzDataSetState::Browse)
            lines.Edit();
        lines.FieldByName(kAccountKey).setValue(posted.AccountID);
        lines.Post();
        posted.Line = lines.CurrentValues();
        save(side, lines, made);
        setBalance(companyID, currency);
    });
    return posted;
}

KzAccountKey KzAccountPostings::lineAccount(const QString &accountID)
{
    KzDataSet account;
    account.setData(m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"), {kAccountKey}, {accountID},
                                   QString(), {kzNull()}));
    if (account.IsEmpty())
        throw KzError(kzUiText(QStringLiteral("PriorGatheringManagerForm_NoAccount")));
    return {account.FieldByName(kCompanyField).AsString(),
            account.FieldByName(QStringLiteral("Account_Currency")).AsString()};
}

KzAccountKey KzAccountPostings::SaveEditedLine(KzLineSide side, KzDataSet &lines, const QString &companyID,
                                               const QString &currencyFormat)
{
    // The line's own account is remembered by id, which stays the same when the account is filed
    // under another company or currency.
    const QString accountID = lines.FieldByName(kAccountKey).AsString();
    const KzAccountKey party{companyID, AccountCurrency(currencyFormat)};
    KzAccountKey own;
    m_data.RunInWork([&] {
        // The line's amount moves the account it is on, whichever company and
        // currency the window opened the editor for; that one is set from its
        // lines as well when it is another account.
        own = lineAccount(accountID);
        QList<KzAccountKey> keys{own};
        if (!companyID.isEmpty())
            keys.append(party);
        LockAccounts(keys);
        // An account editor may have filed the account under another company
        // or currency before the lock was taken.
        const KzAccountKey locked = lineAccount(accountID);
        // Example: the account was read as C1 in RMB, but became C1 in USD while this unit waited.
        // The names differ, so the USD name is locked too and `own` moves on; otherwise the
        // balance would be set under a key the account has left.
        if (LockName(locked) != LockName(own)) {
            LockAccounts({locked});
            own = locked;
        }
        // A dataset that was never opened makes save send the lines alone, as no account is made
        // here.
        KzDataSet none;
        save(side, lines, none);
        setBalance(own.Company_ID, own.CurrencyFormat);
        // Compares lock names so that an empty currency and RMB count as one account and its
        // balance is not set twice.
        if (!companyID.isEmpty() && LockName(party) != LockName(own))
            setBalance(party.Company_ID, party.CurrencyFormat);
    });
    return own;
}

void KzAccountPostings::DeleteLine(KzLineSide side, KzDataSet &lines, const QString &companyID,
                                   const QString &currencyFormat)
{
    const QString currency = AccountCurrency(currencyFormat);
    m_data.RunInWork([&] {
        LockAccounts({{companyID, currency}});
        // Only marks the row as deleted in the dataset; save sends the deletion, and the balance
        // is set after that so the removed amount no longer counts.
        lines.Delete();
        KzDataSet none;
        save(side, lines, none);
        setBalance(companyID, currency);
    });
}

void KzAccountPostings::DeleteBySerialNo(const QString &serialNo, const QString &companyID,
                                         const QString &currencyFormat)
{
    const QString currency = AccountCurrency(currencyFormat);
    m_data.RunInWork([&] {
        LockAccounts({{companyID, currency}});
        m_data.ExecSQL(QStringLiteral("PriorGatheringManagerDM_DeleteBySerialNO"), {}, {},
                       QStringLiteral("&SerialNO,&Company_ID,&CurrencyFormat"),
                       {kzQuotedLiteral(serialNo), kzQuotedLiteral(companyID), kzQuotedLiteral(currency)}, QString());
    });
}

// `before` has to be the key from before the edit, since the row already carries the new one.
// Moving C1 from RMB to USD locks both names, saves, then sets the balance for C1 in USD and again
// for C1 in RMB.
void KzAccountPostings::SaveAccount(KzDataSet &accounts, const KzAccountKey &before)
{
    const QString id = accounts.FieldByName(kAccountKey).AsString();
    const QString companyID = accounts.FieldByName(kCompanyField).AsString();
    const QString currency = AccountCurrency(accounts.FieldByName(QStringLiteral("CurrencyFormat")).AsString());
    const QString name = accounts.FieldByName(QStringLiteral("Sale_Prior_Gathering_Company_Name")).AsString();
    m_data.RunInWork([&] {
        QList<KzAccountKey> keys{{companyID, currency}};
        if (!before.Company_ID.isEmpty())
            keys.append(before);
        LockAccounts(keys);
        // Postings find "the" account of a company and currency: a second one
        // would split its lines. The name is what the user sees of it.
        const auto taken = [&](const QString &field, const QString &value) {
            // The "<>" condition leaves out the account being saved, so saving it with an
            // unchanged name and company does not collide with itself.
            KzDataSet others;
            others.setData(
                m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetMain"),
                               {field, QStringLiteral("Account_Currency"), QStringLiteral("Sale_Prior_Gathering_ID<>")},
                               {value, currency, id}, QString(), {kzNull()}));
            return !others.IsEmpty();
        };
        if (taken(QStringLiteral("Sale_Prior_Gathering_Company_Name"), name) || taken(kCompanyField, companyID))
            throw KzError(kzUiText(QStringLiteral("PriorGatheringManagerForm_NameExisted")));
        // Posted only after the duplicate check, so a refused account stays open in its editor. A
        // row that was posted earlier goes straight to the update.
        if (kzEditing(accounts))
            accounts.Post();
        m_data.UpdateData(kAccountTable, kAccountKey, {&accounts}, QString());
        setBalance(companyID, currency);
        if (!before.Company_ID.isEmpty())
            setBalance(before.Company_ID, AccountCurrency(before.CurrencyFormat));
    });
}

bool KzAccountPostings::hasLines(const QString &accountID)
{
    for (KzLineSide side : {KzLineSide::In, KzLineSide::Out}) {
        KzDataSet lines;
        lines.setData(m_data.GetData(QStringLiteral("PriorGatheringManagerDM_GetDetail_%1").arg(sideName(side)),
                                     {kAccountKey}, {accountID}, QString(), {kzNull()}));
        if (!lines.IsEmpty())
            return true;
    }
    return false;
}

void KzAccountPostings::DeleteAccount(KzDataSet &accounts)
{
    // Id and key are read up front, because after Delete the dataset no longer stands on this
    // account.
    const QString id = accounts.FieldByName(kAccountKey).AsString();
    const KzAccountKey key{accounts.FieldByName(kCompanyField).AsString(),
                           accounts.FieldByName(QStringLiteral("CurrencyFormat")).AsString()};
    m_data.RunInWork([&] {
        // Under the lock no posting can put a line on it meanwhile.
        LockAccounts({key});
        // Tested before accounts.Delete(), so a refusal leaves the dataset as it was.
        if (hasLines(id))
            throw KzError(kzUiText(QStringLiteral("PriorGatheringManagerForm_AccountHasLines")));
        accounts.Delete();
        m_data.UpdateData(kAccountTable, kAccountKey, {&accounts}, QString());
    });
}

// ---------------------------------------------------------------- one session's accounts

void KzSessionAccounts::MoneyIn(TPriorGatheringType AType, KzMoney InMoney, const QString &, const QString &CompanyID,
                                const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                                const QDate &ADate)
{
    // The unnamed third argument, MainID, plays no part: the account is found by company and
    // currency. The returned Posted is dropped, as there are no grids here to show it.
    m_postings.PostLine(KzLineSide::In, AType, InMoney, CompanyID, CurrencyFormat, OrderID, AMemo, ADate);
}

void KzSessionAccounts::MoneyOut(TPriorGatheringType AType, KzMoney OutMoney, const QString &, const QString &CompanyID,
                                 const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                                 const QDate &ADate)
{
    m_postings.PostLine(KzLineSide::Out, AType, OutMoney, CompanyID, CurrencyFormat, OrderID, AMemo, ADate);
}

void KzSessionAccounts::DeleteBySerialNo(const QString &SerialNo, const QString &Company_ID,
                                         const QString &CurrencyFormat)
{
    m_postings.DeleteBySerialNo(SerialNo, Company_ID, CurrencyFormat);
}

void KzSessionAccounts::LockAccounts(const QList<KzAccountKey> &Accounts)
{
    m_postings.LockAccounts(Accounts);
}
