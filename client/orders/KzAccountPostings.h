#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include "client/faces/KzSalesServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"
#include "common/types/KzMoney.h"

class IKzStockData;

// Which lines of an account: receipts (In) raise its balance, payments (Out)
// lower it. The two tables are alike column by column.
enum class KzLineSide { In, Out };

// The money rules of the payment accounts over one session's data calls:
// the account lock, finding or making the one account of a company and
// currency, saving lines and setting balances from the lines.
//
// Every operation that writes runs in the caller's unit of work or in one of
// its own, and first takes the lock row of each account it touches
// ("DM_Client_LockSerialSeries", "PriorGathering:<company>:<currency>"), so
// that two postings to one account run one after the other: the second finds
// the account the first made, and each balance is set to its receipts less
// its payments by one statement in the database, never read, changed in the
// client and written back.
class KzAccountPostings
{
public:
    // What a posting did: the account (made by it or found), and the line it
    // saved (its values by column) for the window's grids to show.
    struct Posted
    {
        QString AccountID;
        bool AccountMade = false;
        QVariantMap Line;
    };

    KzAccountPostings(IKzStockData &data, QString userName);

    // The currency an account is filed under: an empty one is "RMB".
    static QString AccountCurrency(const QString &CurrencyFormat);
    static QString LineTable(KzLineSide side);
    // The lock row's name of one account.
    static QString LockName(const KzAccountKey &key);

    // Locks the accounts for the rest of the open unit (key order; what the
    // unit holds already is not locked twice). KzError outside a unit.
    void LockAccounts(const QList<KzAccountKey> &accounts);

    // A review's line of Amount for order OrderID on the company's account in
    // the currency (made when missing); the balance follows the lines. An
    // empty company raises an error with an empty message, nothing changed.
    Posted PostLine(KzLineSide side, TPriorGatheringType kind, KzMoney amount, const QString &companyID,
                    const QString &currencyFormat, const QString &orderID, const QString &memo, const QDate &date);
    // The window's new line, pending as the current row of `lines`: it is
    // given the account's id before it is saved.
    Posted PostPendingLine(KzLineSide side, TPriorGatheringType kind, KzDataSet &lines, const QString &companyID,
                           const QString &currencyFormat);
    // The window's edited line, the current row of `lines`: saved, and the
    // balance of the account the line is on set from its lines, under that
    // account's lock; the company's account in the currency (the one the
    // editor was opened for; none when companyID is empty) is locked and set
    // too when it is another one. Returns the line's account. A line whose
    // account is gone is refused with "PriorGatheringManagerForm_NoAccount",
    // nothing saved.
    KzAccountKey SaveEditedLine(KzLineSide side, KzDataSet &lines, const QString &companyID,
                                const QString &currencyFormat);
    // Deletes the current line of `lines` (saved at once) from the account of
    // the company in the currency, and sets that balance from its lines.
    void DeleteLine(KzLineSide side, KzDataSet &lines, const QString &companyID, const QString &currencyFormat);
    // Deletes order SerialNo's lines on the company's account in the currency
    // only, and sets that balance from the lines left.
    void DeleteBySerialNo(const QString &serialNo, const QString &companyID, const QString &currencyFormat);

    // The window's account, pending as the current row of `accounts` (new or
    // edited; `before` the company and currency it had, empty for a new
    // one): saved under the lock rows of both, unless another account has its
    // company name or its company in its currency
    // ("PriorGatheringManagerForm_NameExisted"). Its balance then follows its
    // lines under the company and currency it has now.
    void SaveAccount(KzDataSet &accounts, const KzAccountKey &before);
    // Deletes the current account of `accounts` (saved at once) when no
    // receipt or payment line is on it; otherwise refused with
    // "PriorGatheringManagerForm_AccountHasLines", nothing changed: lines of
    // reviewed documents would lose their account.
    void DeleteAccount(KzDataSet &accounts);

    // The first account of a company in a currency (no visibility rule);
    // empty when there is none.
    QString FindAccount(const QString &companyID, const QString &currencyFormat);

private:
    // Finds the account under the lock, or appends a new one to `made` (the
    // caller saves it with its line). Returns its id.
    QString findOrMakeAccount(TPriorGatheringType kind, const QString &companyID, const QString &currency,
                              KzDataSet &made);
    QString companyName(TPriorGatheringType kind, const QString &companyID);
    bool hasLines(const QString &accountID);
    // The company and filed currency of an account; refused with
    // "PriorGatheringManagerForm_NoAccount" when it is gone.
    KzAccountKey lineAccount(const QString &accountID);
    void setBalance(const QString &companyID, const QString &currency);
    void save(KzLineSide side, KzDataSet &lines, KzDataSet &made);
    void emptyLines(KzLineSide side, KzDataSet &lines);

    IKzStockData &m_data;
    QString m_userName;
    // The lock rows the open unit holds, and which unit that is.
    quint64 m_lockedUnit = 0;
    QSet<QString> m_locked;
    // The columns of each line table, read once.
    KzDataPacket m_emptyLines[2];
    bool m_haveEmptyLines[2] = {false, false};
};

// The payment accounts as a review posts to them, over one session's data
// calls and without the data module's grids: parallel clients and benchmarks
// review through it.
class KzSessionAccounts final : public IPriorGatheringManagerDM
{
public:
    KzSessionAccounts(IKzStockData &data, QString userName) : m_postings(data, std::move(userName)) {}
    void MoneyIn(TPriorGatheringType AType, KzMoney InMoney, const QString &MainID, const QString &CompanyID,
                 const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                 const QDate &ADate) override;
    void MoneyOut(TPriorGatheringType AType, KzMoney OutMoney, const QString &MainID, const QString &CompanyID,
                  const QString &CurrencyFormat, const QString &OrderID, const QString &AMemo,
                  const QDate &ADate) override;
    void DeleteBySerialNo(const QString &SerialNo, const QString &Company_ID, const QString &CurrencyFormat) override;
    void LockAccounts(const QList<KzAccountKey> &Accounts) override;

private:
    KzAccountPostings m_postings;
};
