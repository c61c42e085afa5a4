/*
 * Builds and runs a document list window from one shape record: a filter bar, a grid of documents,
 * a grid of their lines and a popup menu for each grid. The constructor creates the widgets and
 * commands; captions, rights and the first search wait for FormCreate, since the data comes
 * through virtuals the derived window implements. A search gathers the bar into a filter and hands
 * it to runSearch, and the menus, reviews and related-record commands then read the current row of
 * listDataSet. Commands are kept by name in one registry, through which menus, captions, rights
 * and state rules all reach them.
 */
#include "client/kit/KzDocumentListForm.h"
#include "client/kit/KzKitCommandNames.h"
#include "client/widgets/KzFormUtils.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "client/core/DM_Client.h"
#include "client/core/KzSystemOptions.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/faces/KzCustomersServices.h"
#include "client/faces/KzPartnersServices.h"
#include "client/faces/KzPipelineServices.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzFilterBar.h"
#include "client/widgets/KzGrid.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"

// The shape is moved into m_shape, so everything below reads the member and not the emptied
// parameter. The grids must exist before buildMenus, which binds the grid commands to them, and
// before the splitter takes them. operationOf is called only while the menus are built and is not
// kept.
KzDocumentListForm::KzDocumentListForm(QWidget *AOwner, KzDocumentListShape shape, const OperationOf &operationOf)
    : TMDIForm(AOwner), m_shape(std::move(shape))
{
    setObjectName(m_shape.FormKey);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buildFilterBar());
    buildGrids();
    buildMenus(operationOf);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("cxSplitter1"));
    split->addWidget(KzGrid12);
    split->addWidget(KzGrid1);
    // The documents and their lines share extra height three to two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);
}

// Each widget is created and stored in its member inside the row that describes it, and the rows
// are listed in the order of the bar. A source or state box without keys gets no row and its
// member stays null, so later code tests the pointer before using it.
QHBoxLayout *KzDocumentListForm::buildFilterBar()
{
    QList<KzFilterRow> rows;
    if (!m_shape.SourceKeys.isEmpty())
        rows << KzFilterRow{KzFilterPart::Source, KzComboBox2 = kzNewNamed<TKzComboBox>(this, m_shape.SourceBoxName),
                            m_shape.SourceLabelName};
    if (!m_shape.StateKeys.isEmpty())
        rows << KzFilterRow{KzFilterPart::State, KzComboBox1 = kzNewNamed<TKzComboBox>(this, "KzComboBox1"),
                            QStringLiteral("Label_State")};
    rows << KzFilterRow{KzFilterPart::From, KzDateEdit1 = kzNewNamed<TKzDateEdit>(this, "KzDateEdit1"),
                        QStringLiteral("Label_From")}
         << KzFilterRow{KzFilterPart::To, KzDateEdit2 = kzNewNamed<TKzDateEdit>(this, "KzDateEdit2"),
                        QStringLiteral("Label_To")}
         << KzFilterRow{KzFilterPart::Period, KzComboBox3 = kzNewNamed<TKzComboBox>(this, "KzComboBox3")}
         << KzFilterRow{KzFilterPart::Keyword, KzEdit1 = kzNewNamed<TKzEdit>(this, m_shape.KeywordBoxName),
                        QStringLiteral("Label_Keyword"), 1}
         << KzFilterRow{KzFilterPart::Search, KzButton1 = kzNewNamed<TKzButton>(this, "KzButton1")};
    QHBoxLayout *bar = m_filter.build(this, rows);
    // Both handlers call the window's own methods, so a click and a call from code such as
    // FormCreate take the same path.
    m_filter.onSearch(this, [this] { KzButton1Click(); });
    m_filter.onPeriod(this, [this] { KzComboBox3PropertiesEditValueChanged(); });
    return bar;
}

void KzDocumentListForm::buildGrids()
{
    KzGrid12 = kzMakeListGrid(this, m_shape.ListGridName, m_shape.ListViewName, m_shape.ListColumns);
    KzGrid12->setCellSelect(false);
    // A batch reviews the selected documents; otherwise one is current.
    KzGrid12->setMultiSelect(m_shape.BatchReview);
    KzGrid1 = kzMakeListGrid(this, m_shape.LineGridName, m_shape.LineViewName, m_shape.LineColumns);

    kzConnectCommand(KzGrid12, &TKzGrid::doubleClicked, this, [this] { cxGridDBTableView7DblClick(); });
    // The menus are passed as callables because dxBarPopupMenu1 and dxBarPopupMenu2 are still null
    // here; buildMenus fills them later and the pointers are read when a menu is asked for. Only
    // the document grid has a step before opening, which refreshes captions and enabled states.
    kzPopupMenuOnGrid(
        this, KzGrid12, [this] { dxBarPopupMenu1Popup(); }, [this] { return dxBarPopupMenu1; });
    kzPopupMenuOnGrid(this, KzGrid1, {}, [this] { return dxBarPopupMenu2; });
}

// Works in three steps whose order matters: the window's and the data module's commands are
// registered, then the grid commands are added to the same registry, and only then are the menus
// built, since they look up their commands by name through Command.
void KzDocumentListForm::buildMenus(const OperationOf &operationOf)
{
    // The window's own commands and those of the data module; the grid
    // commands come from their helper.
    for (const QList<KzTabMenuCommand> *menu : {&m_shape.ListMenu, &m_shape.LineMenu})
        for (const KzTabMenuCommand &c : *menu) {
            if (c.run == KzTabCommandRun::Twin) {
                // The entry holds bare pointers into these byte arrays, so they are named locals
                // that live through the create call.
                const QByteArray name = c.name.toLatin1();
                const QByteArray target = c.target.toLatin1();
                m_commands.create<KzDocumentListForm>(this,
                                                      {{.name = name.constData(), .forward = target.constData()}});
                continue;
            }
            // Print, export, column, expand and collapse rows are passed over here; gridCommandsOf
            // makes them from the same lists.
            if (c.run != KzTabCommandRun::Window)
                continue;
            // The reviews are the window's own; the rest are the module's.
            std::function<void()> run;
            if (c.name == m_shape.ReviewCommand)
                run = [this] { MenuReviewClick(); };
            else if (c.name == m_shape.UnReviewCommand)
                run = [this] { MenuUnReviewClick(); };
            else
                run = operationOf(c.name);
            m_commands.make(this, c.name, std::move(run));
        }
    const auto gridCommandsOf = [this](const QList<KzTabMenuCommand> &commands, TKzGrid *grid) {
        // The grid is held by a guarded pointer, so the helper gets null once the grid is
        // destroyed.
        auto *grids = new KzGridCommands(this, kzGridCommandNames(commands),
                                         [grid = QPointer<TKzGrid>(grid)] { return grid.data(); });
        m_commands.adopt(grids->actions());
        return grids;
    };
    m_mainGridCommands = gridCommandsOf(m_shape.ListMenu, KzGrid12);
    m_detailGridCommands = gridCommandsOf(m_shape.LineMenu, KzGrid1);
    const auto find = [this](const QString &name) { return Command(name); };
    dxBarPopupMenu1 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu1"), m_shape.ListMenu, find);
    dxBarPopupMenu2 = kzBuildTabMenu(this, QStringLiteral("dxBarPopupMenu2"), m_shape.LineMenu, find);
}

QAction *KzDocumentListForm::Command(const QString &name) const
{
    return m_commands.find(name);
}

void KzDocumentListForm::forwardCommands(const KzModuleCommands &dataModule)
{
    m_commands.forwardTo(this, dataModule);
}

// ---------------------------------------------------------------- hooks

void KzDocumentListForm::InitUI()
{
    TMDIForm::InitUI();
    const QString prefix = m_shape.FormKey + QLatin1Char('_');
    setWindowTitle(kzUiText(prefix + QStringLiteral("Caption")));
    m_filter.setCaptions(prefix);
    KzButton1->setText(kzUiText(prefix + QStringLiteral("KzButton1")));
    if (KzComboBox1) {
        // Clearing first lets InitUI run again without doubling the items; a repeated call also
        // puts the choice back to InitialState.
        KzComboBox1->clear();
        for (const QString &key : std::as_const(m_shape.StateKeys))
            KzComboBox1->addItem(kzUiText(key));
        KzComboBox1->setCurrentIndex(m_shape.InitialState);
    }
    if (KzComboBox2) {
        KzComboBox2->clear();
        for (const QString &key : std::as_const(m_shape.SourceKeys))
            KzComboBox2->addItem(kzUiText(key));
        KzComboBox2->setCurrentIndex(0);
    }
    const auto find = [this](const QString &name) { return Command(name); };
    // The captions start in their unreviewed form (false); dxBarPopupMenu1Popup sets the list
    // menu's again from the current document each time it opens.
    kzSetTabMenuCaptions(m_shape.ListMenu, find, false, QString());
    kzSetTabMenuCaptions(m_shape.LineMenu, find, false, QString());
    // Without the client module or its options this counts as no currencies, so the list's columns
    // get true as their last argument. The lines' columns do not depend on it.
    const bool currencies =
        DM_ClientForm && DM_ClientForm->SystemOptions() && DM_ClientForm->SystemOptions()->UseMoneyType;
    kzSetColumnCaptions(KzGrid12, m_shape.ListColumns, !currencies);
    kzSetColumnCaptions(KzGrid1, m_shape.LineColumns);
    // The period box must be filled before FormCreate applies the period to the dates.
    if (DM_ClientForm)
        FillStatwheel(*DM_ClientForm, KzComboBox3);
}

void KzDocumentListForm::StoreUI()
{
    TMDIForm::StoreUI();
    if (DM_ClientForm)
        DM_ClientForm->SaveGridUI({KzGrid12, KzGrid1});
}

void KzDocumentListForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    // Names the same grids as StoreUI; a grid added to one list belongs in the other too.
    if (DM_ClientForm)
        DM_ClientForm->LoadGridUI({KzGrid12, KzGrid1});
}

// The order carries data: InitUI fills the period box, the period change then sets the two dates,
// and the search reads those dates. The Beginupdate made here stays open until FormShow calls
// Endupdate, so the two must remain paired.
void KzDocumentListForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    // The lists, the texts, the rights, then this month's documents.
    Beginupdate();
    InitData();
    InitUI();
    ApplyRight();
    KzComboBox3PropertiesEditValueChanged();
    kzRunCommand([this] { KzButton1Click(); });
    // FormDestroy closes this log entry under the same LogName.
    SetSystemLogByOpen(m_shape.LogName);
}

void KzDocumentListForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    Endupdate();
}

void KzDocumentListForm::FormDestroy(QObject *Sender)
{
    kzRunCommand([this] { SetSystemLogByClose(m_shape.LogName); });
    TMDIForm::FormDestroy(Sender);
}

// ---------------------------------------------------------------- filter bar

void KzDocumentListForm::KzButton1Click()
{
    runSearch(barFilter());
}

KzDocumentFilter KzDocumentListForm::barFilter() const
{
    KzDocumentFilter filter;
    // A box with nothing chosen reports index -1, which is taken as 0, the same as a window
    // without a state box.
    filter.State = KzComboBox1 ? std::max(0, KzComboBox1->currentIndex()) : 0;
    // The dates go in as a pair or not at all: with From set and To empty, both filter dates keep
    // their defaults.
    if (!KzDateEdit1->isNull() && !KzDateEdit2->isNull()) {
        filter.From = KzDateEdit1->date();
        filter.To = KzDateEdit2->date();
    }
    filter.Keyword = KzEdit1->text();
    return filter;
}

void KzDocumentListForm::KzComboBox3PropertiesEditValueChanged()
{
    m_filter.periodChange();
}

// ---------------------------------------------------------------- entry points

void KzDocumentListForm::GetWorktableData(bool IsSystem, bool IsReview)
{
    if (KzComboBox1)
        KzComboBox1->setCurrentIndex(0);
    if (KzComboBox2)
        KzComboBox2->setCurrentIndex(0);
    // Documents awaiting review may be of any date, so both dates are emptied and barFilter leaves
    // them out; otherwise From and To are both today.
    if (IsReview) {
        KzDateEdit1->clearDate();
        KzDateEdit2->clearDate();
    } else {
        const QDate today = DM_ClientForm->GetDate();
        KzDateEdit1->setDate(today);
        KzDateEdit2->setDate(today);
    }
    KzEdit1->clear();
    KzButton1Click();
    // Conditions left from earlier use would hide rows of the new result, so they go before new
    // ones are set.
    KzGrid12->clearFilter();
    if (IsSystem && m_shape.SystemWorktableUnfiltered)
        return;
    // The grid's filter names columns, not fields.
    const auto filterOn = [this](const QString &field, const QString &value) {
        // A field is translated to its column's name; one that has no column in this grid adds no
        // condition.
        if (KzGridColumn *column = KzGrid12->columnByField(field))
            KzGrid12->setFilterCondition(column->name, KzGridColumnFilter::Equal, value);
    };
    // The two conditions are independent: a user who is not a system user and asks for reviews
    // gets both, on the owner and on the review flag.
    if (!IsSystem)
        filterOn(m_shape.UserField, DM_ClientForm->User_Name());
    if (IsReview)
        filterOn(m_shape.ReviewField, QStringLiteral("false"));
}

// Replaces the bar's state, dates and keyword and runs the ordinary search, then drops the grid's
// conditions so that they cannot hide a match. The source box keeps its choice, unlike in
// GetWorktableData.
void KzDocumentListForm::Search(const QString &str)
{
    if (KzComboBox1)
        KzComboBox1->setCurrentIndex(0);
    KzDateEdit1->clearDate();
    KzDateEdit2->clearDate();
    KzEdit1->setText(str);
    KzButton1Click();
    KzGrid12->clearFilter();
}

// ---------------------------------------------------------------- rights and state

bool KzDocumentListForm::rightHeld(const KzRightNeed &need) const
{
    return DM_ClientForm && DM_ClientForm->HasRight(need.rightClass, need.kind, need.oper);
}

// Rights decide whether a command is visible, while the menu rules decide whether it is enabled. A
// command named in several RightsShown rows ends with the answer of the last one, since each row
// sets the visibility outright. Names without a command are passed over.
void KzDocumentListForm::ApplyRight()
{
    TMDIForm::ApplyRight();
    for (const KzDocumentListShape::RightShown &row : std::as_const(m_shape.RightsShown)) {
        const bool held = rightHeld(row.need);
        for (const QString &name : row.commands)
            if (QAction *action = Command(name))
                action->setVisible(held);
    }
    // The grid commands ask by right class alone; the lambda completes it to the same system need
    // that kzSystemRight makes.
    const auto granted = [this](const QString &rightClass) {
        return rightHeld(KzRightNeed{rightClass, rtSystem, roReadOnly});
    };
    m_mainGridCommands->applyRights(granted);
    m_detailGridCommands->applyRights(granted);
}

bool KzDocumentListForm::hasRows() const
{
    const KzDataSet *rows = listDataSet();
    return rows && kzHasRows(*rows);
}

int KzDocumentListForm::source() const
{
    return KzComboBox2 ? std::max(0, KzComboBox2->currentIndex()) : 0;
}

QString KzDocumentListForm::current(const QString &field) const
{
    return hasRows() ? kzFieldText(*listDataSet(), field) : QString();
}

// A channel is looked up by its name, any other party by its ID, which is passed as a quoted
// literal and not as bare text.
void KzDocumentListForm::showListedParty(TSale_OrderType listed) const
{
    if (!hasRows())
        return;
    if (listed == SOTChannel)
        KzPartnersFace::get().ShowChannelByChannel_Name(current(QStringLiteral("Cust_Name")));
    else
        KzCustomersFace::get().ShowCustomerByCust_ID(kzQuotedLiteral(current(QStringLiteral("Cust_ID"))));
}

void KzDocumentListForm::ViewQuoteClick()
{
    // With no documents current returns an empty text, so this one test covers both an empty list
    // and a document without a quotation.
    const QString quote = current(m_shape.QuoteField);
    if (!quote.trimmed().isEmpty())
        KzQuoteContractFace::get().ViewQuote(quote);
}

void KzDocumentListForm::ViewProvideClick()
{
    if (hasRows())
        KzPartnersFace::get().ShowProvideByProvide_Name(current(QStringLiteral("Provide_Name")));
}

// Brings the list menu in line with the current document: captions first, by whether it is
// reviewed, then the enabled state of each command the shape's rules name. The hooks refer to
// locals of this call and serve only within it.
void KzDocumentListForm::dxBarPopupMenu1Popup()
{
    const KzDataSet *list = listDataSet();
    if (!list)
        return;
    const KzDataSet &rows = *list;
    const QString &reviewField = m_shape.ReviewField;
    const bool reviewed = kzMenuStateHolds(rows, rows, reviewField, KzMenuState::Rows | KzMenuState::Reviewed);
    const auto find = [this](const QString &name) { return Command(name); };
    kzSetTabMenuCaptions(m_shape.ListMenu, find, reviewed, QString());
    KzMenuStateHooks hooks;
    hooks.holds = [this, &rows, &reviewField](unsigned conditions) {
        // QuotedState is this window's own bit, so it is tested here and removed before the rest
        // goes to kzMenuStateHolds. For Rows | QuotedState, a blank quote field fails at once; a
        // filled one leaves Rows alone to be tested.
        if ((conditions & QuotedState) && current(m_shape.QuoteField).trimmed().isEmpty())
            return false;
        return kzMenuStateHolds(rows, rows, reviewField, conditions & ~QuotedState);
    };
    hooks.right = [this](const KzRightNeed &need) { return rightHeld(need); };
    hooks.setEnabled = [this](const QString &name, bool enabled) {
        if (QAction *action = Command(name))
            action->setEnabled(enabled);
    };
    kzApplyMenuStateRules(m_shape.ListMenuRules, hooks, false);
}

void KzDocumentListForm::cxGridDBTableView7DblClick()
{
    // The actions keep the state of the last time the menu opened, perhaps for another document,
    // so the rules are run again before the edit command is judged.
    dxBarPopupMenu1Popup();
    QAction *edit = Command(m_shape.EditCommand);
    if (edit && edit->isEnabled() && edit->isVisible())
        edit->trigger();
}

// ---------------------------------------------------------------- batches

QList<KzBatchReview::Document> KzDocumentListForm::selectedDocuments() const
{
    QList<KzBatchReview::Document> documents;
    const KzDataSet *list = listDataSet();
    if (!list || !list->Active())
        return documents;
    QList<int> rows = KzGrid12->selectedDataRows();
    // The focused row counts as selected when nothing else is.
    if (rows.isEmpty() && KzGrid12->focusedDataRow() >= 0)
        rows << KzGrid12->focusedDataRow();
    const int id = list->fieldIndex(m_shape.IdField);
    const int number = list->fieldIndex(m_shape.NumberField);
    const int review = list->fieldIndex(m_shape.ReviewField);
    if (id < 0 || number < 0 || review < 0)
        return documents;
    for (int row : std::as_const(rows)) {
        KzBatchReview::Document d;
        d.Id = list->valueAt(row, id).toString();
        d.Number = list->valueAt(row, number).toString();
        d.Reviewed = list->valueAt(row, review).toBool();
        documents << d;
    }
    return documents;
}

// Hands the batch two callbacks that work as a pair: Locate makes a document current by its key,
// and RunCurrent reviews or unreviews whichever document is current. Both hold a guarded pointer
// to the window and return false once it is gone.
void KzDocumentListForm::runBatch(bool review)
{
    KzBatchReview::Request request;
    request.Selected = selectedDocuments();
    request.Review = review;
    request.QuestionKey = review ? m_shape.ReviewQuestionKey : m_shape.UnReviewQuestionKey;
    request.HintKey = m_shape.HintKey;
    request.Parent = this;
    QPointer<KzDocumentListForm> self = this;
    request.Locate = [self](const QString &id) {
        KzDataSet *list = self ? self->listDataSet() : nullptr;
        return list && list->Locate(self->m_shape.IdField, id);
    };
    request.RunCurrent = [self, review] { return self && self->reviewCurrent(review); };
    m_lastBatch = KzBatchReview::run(request);
}

// Without batches the review's answer is dropped and LastBatch keeps its earlier value.
void KzDocumentListForm::MenuReviewClick()
{
    if (m_shape.BatchReview)
        runBatch(true);
    else
        reviewCurrent(true);
}

void KzDocumentListForm::MenuUnReviewClick()
{
    if (m_shape.BatchReview)
        runBatch(false);
    else
        reviewCurrent(false);
}

// ---------------------------------------------------------------- shape rows

KzTabMenuCommand kzWindowCommand(const QString &formKey, const char *name, const char *key, KzTabCommandRun run)
{
    // The built key is a named local because only a pointer to its bytes is passed on. For
    // "StockManagerForm" and "MenuNew" without a key it is "StockManagerForm_MenuNew".
    const QByteArray own = formKey.toLatin1() + '_' + QByteArray(name);
    return kzTabCommand(name, key ? key : own.constData(), run);
}

QList<KzTabMenuCommand> kzWindowGridCommands(const QString &formKey, const char *print, const char *exportName,
                                             const char *columns, const char *expand, const char *collapse,
                                             const char *printKey, const char *exportKey)
{
    using Run = KzTabCommandRun;
    // The order here is the order in the menu. Collapse has no separator, so it stays in one group
    // with expand.
    return {kzAfterSeparator(kzWindowCommand(formKey, print, printKey, Run::Print)),
            kzWindowCommand(formKey, exportName, exportKey, Run::Export),
            kzAfterSeparator(kzWindowCommand(formKey, columns, "MainForm_ShowColumn", Run::Columns)),
            kzAfterSeparator(kzWindowCommand(formKey, expand, "MainForm_FullExpand", Run::Expand)),
            kzWindowCommand(formKey, collapse, "MainForm_FullCollapse", Run::Collapse)};
}

// Call it after FormKey is set, which the captions are built from, and after the list's own rows
// are in, since the grid commands are appended to ListMenu. LineMenu is replaced, so rows put
// there earlier are lost.
void kzAddListGridCommands(KzDocumentListShape &shape, const char *stem)
{
    const QByteArray expand = QByteArray(KzKitCommand::FullExpandStem) + QByteArray(stem);
    const QByteArray collapse = QByteArray(KzKitCommand::FullCollapseStem) + QByteArray(stem);
    shape.ListMenu << kzWindowGridCommands(shape.FormKey, KzKitCommand::MenuMainPrint, KzKitCommand::MenuMainExport,
                                           KzKitCommand::SetGrid_Main, expand.constData(), collapse.constData());
    // The joined "_Detail" names are temporaries that last until this statement ends, long enough
    // for the call to read them.
    shape.LineMenu = kzWindowGridCommands(shape.FormKey, KzKitCommand::MenuDetailPrint, KzKitCommand::MenuDetailExport,
                                          KzKitCommand::SetGrid_Detail, (expand + "_Detail").constData(),
                                          (collapse + "_Detail").constData());
}

// The review and `remove` commands share one rule and unreview has the opposite one, so on a
// listed document review and unreview are not both enabled by these rules. With an empty list all
// three rules fail, as each includes Rows.
QList<KzMenuStateEntry> kzReviewedDocumentRules(const QStringList &listed, const char *remove)
{
    namespace S = KzMenuState;
    return {{listed, S::Rows, {}},
            {QStringList{QString::fromLatin1(KzKitCommand::MenuReview), QString::fromLatin1(remove)},
             S::Rows | S::NotReviewed,
             {}},
            {QStringList{QString::fromLatin1(KzKitCommand::MenuUnReview)}, S::Rows | S::Reviewed, {}}};
}

KzRightNeed kzSystemRight(const char *rightClass)
{
    return KzRightNeed{QString::fromLatin1(rightClass), rtSystem, roReadOnly};
}
