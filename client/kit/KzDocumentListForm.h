#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include "client/core/KzDocumentReview.h"
#include "client/faces/IKzWorktableTarget.h"
#include "client/kit/KzBatchReview.h"
#include "client/kit/KzColumnRows.h"
#include "client/kit/KzKitCommandNames.h"
#include "client/kit/KzModuleCommands.h"
#include "client/kit/KzTabMenus.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/TMDIForm.h"

class QAction;
class QHBoxLayout;
class QMenu;
class KzDataSet;
class KzGridCommands;
class TKzButton;
class TKzComboBox;
class TKzDateEdit;
class TKzEdit;
class TKzGrid;

// What sets one document list window apart from another: its text keys, its
// columns, its menus as data, and the list fields its batches and entry
// points read.
struct KzDocumentListShape
{
    // The window's key prefix ("StockManagerForm"): the caption is
    // "<FormKey>_Caption", the filter bar's labels "<FormKey>_Label_…", the
    // search button "<FormKey>_KzButton1".
    QString FormKey = {};
    QString LogName = {};
    // The object names of the two grids and their views, and of the keyword
    // box: stored grid layouts, scripted runs and tests know a window's
    // parts by them.
    QString ListGridName = QStringLiteral("KzGrid12");
    QString ListViewName = QStringLiteral("cxGridDBTableView7");
    QString LineGridName = QStringLiteral("KzGrid1");
    QString LineViewName = QStringLiteral("KzGrid1DBTableView1");
    QString KeywordBoxName = QStringLiteral("KzEdit1");
    // The source box's items in index order (whose documents are listed:
    // customers', channels'; the party kind of quotations); none: the window
    // has no source box. Its name and its label's name ("<FormKey>_<label>"
    // is the label's text).
    QStringList SourceKeys = {};
    QString SourceBoxName = QStringLiteral("KzComboBox2");
    QString SourceLabelName = QStringLiteral("Label_Source");
    // The state box's items in index order, and the index at opening; none:
    // the window has no state box and searches with state 0.
    QStringList StateKeys = {};
    int InitialState = 0;
    // How the review commands (by these names) work: true, the batch over
    // the selected documents (the list selects several); false, the review
    // of the current document alone (the list selects one).
    bool BatchReview = true;
    QString ReviewCommand = QString::fromLatin1(KzKitCommand::MenuReview);
    QString UnReviewCommand = QString::fromLatin1(KzKitCommand::MenuUnReview);
    QList<KzColumnRow> ListColumns = {};
    QList<KzColumnRow> LineColumns = {};
    QList<KzTabMenuCommand> ListMenu = {};
    QList<KzTabMenuCommand> LineMenu = {};
    // The list menu's state rule, run each time it opens.
    QList<KzMenuStateEntry> ListMenuRules = {};
    // Which right class shows which commands.
    struct RightShown
    {
        QStringList commands;
        KzRightNeed need;
    };
    QList<RightShown> RightsShown = {};
    // The command a double click on the list runs when it is enabled and
    // visible.
    QString EditCommand = {};
    // Fields of the listed documents.
    QString IdField = {};
    QString NumberField = {};
    QString ReviewField = {};
    // The document's owner, which the worktable narrows to.
    QString UserField = {};
    // A system user's worktable is not narrowed at all: with IsReview it
    // shows every date's documents of every state (the sale orders' list).
    bool SystemWorktableUnfiltered = false;
    // The field whose text QuotedState asks for.
    QString QuoteField = {};
    // The batch's questions and progress format (total, then position).
    QString ReviewQuestionKey = {};
    QString UnReviewQuestionKey = {};
    QString HintKey = {};
};

// A document module's list window (orders, returns, purchases, transfers,
// quotations): the filter bar (source, state, from, to, period, keyword,
// search), the document list with the current document's lines below, both
// grids' menus built from the shape's rows, the list menu's state rule, the
// rights that show commands, review and unreview (in batches through
// KzBatchReview, or of the current document), and the entry points the
// worktable and other modules use. The window itself names the data module,
// runs the search and the review of the current document, and supplies the
// operations of its own commands; rows that run the data module's command
// (KzTabCommandRun::Twin) reach it once the window calls
// forwardCommands().
class KzDocumentListForm : public TMDIForm, public IKzWorktableTarget
{
    Q_OBJECT
public:
    // A condition of the list menu's rules beyond KzMenuState's: the current
    // document's QuoteField is filled.
    static constexpr unsigned QuotedState = 0x1000;

    // The window's operation of a command by name (its menu rows name it).
    using OperationOf = std::function<std::function<void()>(const QString &name)>;

    KzDocumentListForm(QWidget *AOwner, KzDocumentListShape shape, const OperationOf &operationOf);

    const KzDocumentListShape &Shape() const { return m_shape; }

    void InitUI() override;
    void ApplyRight() override;
    void StoreUI() override;
    void RestoreUI() override;
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;

    // ---- entry points of other modules
    // The worktable: documents of every state, today's (or, with IsReview,
    // every date's unreviewed ones), only the user's own unless IsSystem.
    void GetWorktableData(bool IsSystem, bool IsReview) override;
    // The documents matching a text over every date and state.
    void Search(const QString &str);

    // ---- the related records of the current document
    // The quotation the document was made from (the shape's QuoteField);
    // nothing when it has none.
    void ViewQuoteClick();
    // The supplier's window on the document's "Provide_Name".
    void ViewProvideClick();

    // ---- the filter bar
    void KzButton1Click();
    void KzComboBox3PropertiesEditValueChanged();

    // ---- the list menu (each time it opens), the double click, the batches
    // The shape's state rule; a window whose menu follows more than the rule
    // can say sets the items itself.
    virtual void dxBarPopupMenu1Popup();
    void cxGridDBTableView7DblClick();
    void MenuReviewClick();
    void MenuUnReviewClick();

    // A command of either menu by its component name.
    QAction *Command(const QString &name) const;
    // How the last batch review or unreview ended.
    const KzBatchReview::Result &LastBatch() const { return m_lastBatch; }

    // The filter bar, left to right.
    TKzComboBox *KzComboBox2 = nullptr; // source; null without SourceKeys
    TKzComboBox *KzComboBox1 = nullptr; // state; null without StateKeys
    TKzDateEdit *KzDateEdit1 = nullptr;
    TKzDateEdit *KzDateEdit2 = nullptr;
    TKzComboBox *KzComboBox3 = nullptr; // period
    TKzEdit *KzEdit1 = nullptr;         // keyword
    TKzButton *KzButton1 = nullptr;     // search
    QPointer<TKzGrid> KzGrid12;         // the documents
    QPointer<TKzGrid> KzGrid1;          // the current document's lines
    QMenu *dxBarPopupMenu1 = nullptr;   // of the documents
    QMenu *dxBarPopupMenu2 = nullptr;   // of the lines

protected:
    // The data module's document list; null before the module is there.
    virtual KzDataSet *listDataSet() const = 0;
    // The data module's list by the filter bar.
    virtual void runSearch(const KzDocumentFilter &filter) = 0;
    // The data module's review (or unreview) of its current document; false
    // when the user declined, raises on a failure. A batch runs it once per
    // document; without batches the review commands run it alone.
    virtual bool reviewCurrent(bool review) = 0;
    // Connects the rows that run the data module's commands to `dataModule`
    // (again after a new login); a name it lacks fails with the name.
    void forwardCommands(const KzModuleCommands &dataModule);

    bool hasRows() const;
    // What the filter bar holds: the state box's index (0 without one), the
    // dates when both are set, the keyword as typed.
    KzDocumentFilter barFilter() const;
    // The source box's index; 0 without one.
    int source() const;
    // The current document's field as text (empty without documents).
    QString current(const QString &field) const;
    bool rightHeld(const KzRightNeed &need) const;
    // The customer ("Cust_ID") or channel ("Cust_Name") of the current
    // document, by whose documents the list was read: `listed`, not the
    // source box, which the user may have changed since.
    void showListedParty(TSale_OrderType listed) const;

private:
    QHBoxLayout *buildFilterBar();
    void buildGrids();
    void buildMenus(const OperationOf &operationOf);
    QList<KzBatchReview::Document> selectedDocuments() const;
    void runBatch(bool review);

    KzDocumentListShape m_shape;
    KzGridCommands *m_mainGridCommands = nullptr;
    KzGridCommands *m_detailGridCommands = nullptr;
    KzModuleCommands m_commands;
    KzFilterBar m_filter;
    KzBatchReview::Result m_lastBatch;
};

// ---- building a shape's menus
// A command the window runs, captioned by "<formKey>_<name>" unless `key`
// names another caption.
KzTabMenuCommand kzWindowCommand(const QString &formKey, const char *name, const char *key = nullptr,
                                 KzTabCommandRun run = KzTabCommandRun::Window);
// One window's menu rows in a shape's table: `row("MenuNew")` is
// kzWindowCommand(formKey, "MenuNew"), `row.separated(...)` the same with a
// separator before it. Made where the table is built, so no file keeps a
// helper of its own.
class KzWindowCommandRows
{
public:
    explicit KzWindowCommandRows(QString formKey) : m_formKey(std::move(formKey)) {}
    KzTabMenuCommand operator()(const char *name, const char *key = nullptr) const
    {
        return kzWindowCommand(m_formKey, name, key);
    }
    KzTabMenuCommand separated(const char *name, const char *key = nullptr) const
    {
        return kzAfterSeparator(kzWindowCommand(m_formKey, name, key));
    }

private:
    QString m_formKey;
};
// The five grid commands that end a menu, a separator before print, the
// column chooser and expand: print and export captioned by the window's own
// keys (or by `printKey` and `exportKey` when given), the others by the
// shared ones.
QList<KzTabMenuCommand> kzWindowGridCommands(const QString &formKey, const char *print, const char *exportName,
                                             const char *columns, const char *expand, const char *collapse,
                                             const char *printKey = nullptr, const char *exportKey = nullptr);
// The grid commands that end both menus of an order or return list: after
// the list's rows "MenuMainPrint", "MenuMainExport", "SetGrid_Main",
// "FullExpand<stem>", "FullCollapse<stem>"; as the lines' menu
// "MenuDetailPrint", "MenuDetailExport", "SetGrid_Detail",
// "FullExpand<stem>_Detail", "FullCollapse<stem>_Detail".
void kzAddListGridCommands(KzDocumentListShape &shape, const char *stem);
// The list menu's rules of a reviewed kind of document: `listed` want a
// listed document, review and `remove` an unreviewed one, unreview a
// reviewed one.
QList<KzMenuStateEntry> kzReviewedDocumentRules(const QStringList &listed, const char *remove);
// The system operation of a right class.
KzRightNeed kzSystemRight(const char *rightClass);
