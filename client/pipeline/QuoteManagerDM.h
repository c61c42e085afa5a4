#pragma once

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>

#include "client/core/DM_Root.h"
#include "client/core/KzDataModule.h"
#include "client/core/KzDocumentReview.h"
#include "client/faces/KzPipelineServices.h"
#include "common/dataset/KzDataSet.h"
#include "common/packet/DataPacket.h"

class KzDataSource;
class QTimer;

// What the quotation window's filter bar holds when a search runs.
struct KzQuoteFilter
{
    // The party kind of the list (TQuoteEditType: 0 customer, 1 supplier,
    // 2 channel).
    int QuoteType = qetCustomer;
    // Both set: quotations of those days (both inclusive); otherwise every date.
    QDate From;
    QDate To;
    // Searched in the quotation's and its lines' texts (a `like` keyword).
    QString Keyword;
};

// The quotations' filter of a party kind and a list window's filter bar (its
// dates and its keyword, trimmed).
KzQuoteFilter kzQuoteFilter(int QuoteType, const KzDocumentFilter &bar);

// What the data module asks of the quotation window. Without a window the
// module searches customer quotations of every date.
class IQuoteManagerWindow
{
public:
    virtual ~IQuoteManagerWindow() = default;
    virtual KzQuoteFilter QuoteFilter() const = 0;
    // The party kind of the list the last search loaded.
    virtual int CurrentQuoteEditType() const = 0;
};

// The quotation module ("QuoteManagerDMForm"): the quotations of one party
// kind the user may see, the lines of the current one (loaded 200 ms after
// the last move), and the operations of the quotation window. A quotation's
// review is a flag only; conversions make documents in other modules and
// leave the quotation as it is.
//
// Every operation on the current quotation follows the party kind of that
// quotation (its Quote_Type), not the kind of the last search, so that a
// quotation shown by number is never made out to a party of another kind.
class TQuoteManagerDMForm : public TDM_RootForm, public IQuoteManagerDM
{
    Q_OBJECT
public:
    static constexpr int Timer1DelayMs = 200;
    static constexpr const char *LogName = "InsertLog_Quote";

    explicit TQuoteManagerDMForm(QObject *owner = nullptr);
    ~TQuoteManagerDMForm() override;

    // The registered module, made on first use (null before a login).
    static TQuoteManagerDMForm *Instance() { return kzDataModule<TQuoteManagerDMForm>(); }

    // IQuoteManagerDM: the quotation list (the customer module drops deleted
    // quotations from it).
    KzDataSet &QuoteDataSet() override { return m_quotes; }
    KzDataSource *QuoteDataSource = nullptr;
    KzDataSet Quote_DetailDataSet;
    KzDataSource *Quote_DetailDataSource = nullptr;
    // Handed to the products module as the purchase-order list of a
    // supplier quotation's conversion (the products face's ConvertToStock).
    KzDataSet TempDataSet;
    // Single shot: loads the lines after the last move.
    QTimer *Timer1 = nullptr;

    void setWindow(IQuoteManagerWindow *window);
    IQuoteManagerWindow *Window() const;

    // ---- loading
    // By the window's filter bar (customer quotations of every date without
    // a window).
    void Search();
    void Search(const KzQuoteFilter &Filter);
    // By a party kind and the list window's filter bar.
    void SearchParty(int QuoteType, const KzDocumentFilter &bar);
    // The quotations of that number, of every kind the user may see.
    void SearchBySerialNO(const QString &SerialNO);
    // The stored lines of the current quotation (the empty list with its
    // columns when there is none).
    void LoadDetail();
    static QString ListQuery(int QuoteType);
    // The quotations of a party kind the user may see (his own parties', his
    // data scope's and those shared with him) that match the where-values
    // and hold the keyword (empty: any).
    static KzDataPacket FetchList(int QuoteType, const QVariantList &params, const QVariantList &values,
                                  const QString &keyword);

    // The party kind the operations on the current quotation use: its
    // Quote_Type, else the kind of the window's last search.
    TQuoteEditType CurrentKind() const;

    // ---- the operations of the window (each does nothing on an empty
    // list; refusals raise KzError with the user's message)
    void NewQuote();
    void ReNewQuote();
    void EditQuote();
    void DeleteQuote();
    void Review();
    void UnReview();
    // A sale order (customer, channel) or a purchase order (supplier).
    void ConvertSale();
    void AddContract();
    void AddExpense();
    void ViewExpense();

    // Whether the user may change quotations in this way (rights of class
    // "rcQuote"); a new quotation (not a renewal) also needs the contract
    // class's New, which always offered it.
    static bool MayNew();
    static bool MayCreate();
    static bool MayEdit();
    static bool MayDelete();

    // Stands in for the Yes/No question in tests (empty: QueryMessage).
    std::function<bool(const QString &question)> Ask;

private:
    void QuoteDataSetAfterScroll();
    void Timer1Timer();
    QString currentText(const char *field) const;
    bool askYes(const char *key) const;
    void saveReview(bool reviewed);
    void appendNew(const QVariantMap &copied, TQuoteEditType kind);
    void openEditor(TQuoteType type, TQuoteEditType kind, const QString &reNewID);

    KzDataSet m_quotes;
    IQuoteManagerWindow *m_window = nullptr;
    QPointer<QObject> m_windowLife;
    bool m_windowTracked = false;
};
