/*
 * Shows a dataset as a table whose header, footer, filter bar and navigator act on one
 * KzGridModel. Column settings live in the model's KzGridColumn records, while section order, size
 * and hiding live in the header, so most setters change one side and then push the change to the
 * other. Sorting, grouping and filtering all end in a model call, and the model's rowsRebuilt
 * signal brings the filter bar, focus and navigator up to date. Focus runs both ways:
 * onCurrentChanged moves the dataset to the focused row, syncToDataSet moves the focus to the
 * dataset's row, and m_syncing keeps the second from setting off the first. Columns are looked up
 * by name, and an unknown name is passed over without an error.
 */
#include "client/widgets/KzGrid.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "client/core/DM_Root.h"
#include "client/core/KzDataSource.h"
#include "client/widgets/KzGridLayout.h"
#include "client/widgets/KzGridParts.h"
#include "client/widgets/KzMoneyFormat.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/types/KzError.h"

namespace {

// What opens a cell's editor while cells can be selected.
constexpr QAbstractItemView::EditTriggers kCellEditTriggers = QAbstractItemView::DoubleClicked
    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked;

} // namespace

// ------------------------------------------------------------------ table view

KzGridTableView::KzGridTableView(QWidget *parent) : QTableView(parent)
{
}

void KzGridTableView::keyPressEvent(QKeyEvent *event)
{
    // Cut is held back along with Copy, since it would put the cell's text on the clipboard too.
    // Accepting the event keeps it from travelling on to the parent widget.
    if (!canCopy && (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut))) {
        event->accept();
        return;
    }
    // The cast is unchecked, so this view must only be given a KzGridModel, as TKzGrid::makeView
    // does; the null test below covers a view without a model.
    auto *model = static_cast<KzGridModel *>(this->model());
    const QModelIndex current = currentIndex();
    if (model && current.isValid() && model->rowAt(current.row()).kind == KzGridRowKind::Group) {
        const int group = model->rowAt(current.row()).index;
        const int key = event->key();
        if (key == Qt::Key_Plus || key == Qt::Key_Right || key == Qt::Key_Minus || key == Qt::Key_Left
            || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Plus and Right open the group, Minus and Left close it, and Return or Enter turns it
            // over: on a closed group `expanded` is false, so `expand` becomes true.
            const bool expand = key == Qt::Key_Plus || key == Qt::Key_Right
                || ((key == Qt::Key_Return || key == Qt::Key_Enter) && !model->groups()[size_t(group)].expanded);
            // The row number is taken before the group changes, because opening or closing it
            // alters the model's rows and `current` may not outlive that. The focus is then put
            // back on the same row and column.
            const int row = current.row();
            model->setGroupExpanded(group, expand);
            setCurrentIndex(model->index(row, current.column()));
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

// Each added column asks the header for its size hint, which measures every
// caption again: a window building eighty columns shaped some three thousand
// captions before it was ever shown. A hidden view is laid out anyway when it
// is shown.
void KzGridTableView::updateGeometries()
{
    if (isVisible())
        QTableView::updateGeometries();
}

// A left press anywhere on a group row, not just on a sign in it, opens or closes the group. The
// base class does not see that press, so the focus is set here by hand; other presses take the
// usual path.
void KzGridTableView::mousePressEvent(QMouseEvent *event)
{
    auto *model = static_cast<KzGridModel *>(this->model());
    const QModelIndex at = indexAt(event->position().toPoint());
    if (model && at.isValid() && event->button() == Qt::LeftButton
        && model->rowAt(at.row()).kind == KzGridRowKind::Group) {
        const int group = model->rowAt(at.row()).index;
        const int row = at.row();
        model->setGroupExpanded(group, !model->groups()[size_t(group)].expanded);
        setCurrentIndex(model->index(row, at.column()));
        return;
    }
    QTableView::mousePressEvent(event);
}

// ------------------------------------------------------------------ grid

TKzGrid::TKzGrid(QWidget *parent) : QWidget(parent)
{
    // The view, header, footer and navigator must exist before the layout and the connections
    // below, which use them all.
    makeView();
    makeFilterBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the view has a stretch factor, so it takes the spare height and the three bars under it
    // keep their own.
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    layout->addWidget(m_filterBar);
    layout->addWidget(m_navigator);

    connectHeader();
    // Hiding a section is reported as a resize to 0. Skipping that keeps the last real width in
    // the column, which columnWidth and StoreLayout read even while the column is hidden.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && logical < m_model->columnCount())
            m_model->column(logical).width = size;
    });
    // The footer is a widget of its own outside the view's scroll area, so scrolling sideways does
    // not repaint it unless asked.
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (m_model->rowAt(index.row()).kind != KzGridRowKind::Group)
            Q_EMIT doubleClicked();
    });
    connect(m_model, &KzGridModel::errorOccurred, this, &TKzGrid::errorOccurred);
    // The grid listens to its own signal, so every error it emits or passes on from the model
    // reaches the user as a message; a window that connects to errorOccurred need not show it
    // again.
    connect(this, &TKzGrid::errorOccurred, this, [](const QString &message) { KzClientMessages::showError(message); });
    // After a rebuild the same record may sit on another view row, so the focus is looked up again
    // from the dataset's current row.
    connect(m_model, &KzGridModel::rowsRebuilt, this, [this] {
        updateFilterBar();
        syncToDataSet();
        m_navigator->updateStates();
    });
    connect(m_model, &KzGridModel::currentDataRowChanged, this, [this] {
        syncToDataSet();
        m_navigator->updateStates();
    });
    // A view gets a new selection model with setModel, so this connection has to come after
    // makeView; giving the view another model later would leave it on the old selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TKzGrid::onCurrentChanged);
}

// The model, its table view with the grid's header and delegate, the footer
// and the navigator.
void TKzGrid::makeView()
{
    // The model comes first because the header and footer are built on it, and the header before
    // the footer, which takes both.
    m_model = new KzGridModel(this);
    m_model->newItemRowText = kzUiText(QStringLiteral("KzGrid_NewItemRowInfo"));
    m_view = new KzGridTableView(this);
    m_header = new KzGridHeader(m_model, m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new KzGridDelegate(this));
    // All rows share one height, the text height plus 6 pixels: a 16-pixel font gives rows of 22.
    // The font is measured once, here, and the Fixed mode below keeps the user from dragging rows
    // to another height.
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setFixedWidth(18);
    m_view->setWordWrap(false);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(kCellEditTriggers);
    m_footer = new KzGridFooter(m_model, m_header, this);
    m_footer->setVisible(false);
    m_navigator = new KzGridNavigator(this);
    m_navigator->setVisible(false);
    m_navigator->setButtonVisible(KzNavButton::Append, false);
}

// The line under the grid that tells the filter in force, with its clear
// button; hidden while nothing is filtered.
void TKzGrid::makeFilterBar()
{
    m_filterBar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(m_filterBar);
    barLayout->setContentsMargins(4, 0, 4, 0);
    m_filterText = new QLabel(m_filterBar);
    auto *clear = new QToolButton(m_filterBar);
    clear->setText(kzUiText(QStringLiteral("KzGrid_FilterClear")));
    clear->setAutoRaise(true);
    connect(clear, &QToolButton::clicked, this, &TKzGrid::clearFilter);
    barLayout->addWidget(clear);
    barLayout->addWidget(m_filterText, 1);
    m_filterBar->setVisible(false);
}

void TKzGrid::connectHeader()
{
    connect(m_header, &KzGridHeader::sortClicked, this, &TKzGrid::sortByHeader);
    connect(m_header, &KzGridHeader::filterButtonClicked, this, &TKzGrid::showFilterMenu);
    // Users group by a column, and undo it, from the column's header.
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &TKzGrid::showHeaderMenu);
}

// A click on a column's header sorts by it alone (again: the other way), one
// with the adding key adds it to the sort; a grouped column turns its
// groups' order.
void TKzGrid::sortByHeader(int logical, bool add)
{
    KzGridColumn &c = m_model->column(logical);
    if (c.groupIndex >= 0) {
        c.descending = !c.descending;
    } else if (add) {
        if (c.sortIndex >= 0) {
            c.descending = !c.descending;
        } else {
            // The new column goes after the highest sort position in use: with positions 0 and 1
            // taken, `next` ends at 2; with none taken, every sortIndex is -1 and it stays 0.
            int next = 0;
            for (int i = 0; i < m_model->columnCount(); ++i)
                next = std::max(next, m_model->column(i).sortIndex + 1);
            c.sortIndex = next;
            c.descending = false;
        }
    } else {
        // Both values must be worked out before the loop below clears every sortIndex. Clicking
        // the sole sorted column turns its direction; a click on another column, or on one of
        // several sorted ones, starts ascending.
        const bool onlyThis = c.sortIndex >= 0 && m_model->sortColumns().size() == 1;
        const bool desc = onlyThis ? !c.descending : false;
        for (int i = 0; i < m_model->columnCount(); ++i)
            m_model->column(i).sortIndex = -1;
        c.sortIndex = 0;
        c.descending = desc;
    }
    m_model->applyOrder();
    m_header->viewport()->update();
}

void TKzGrid::showHeaderMenu(const QPoint &pos)
{
    const int logical = m_header->logicalIndexAt(pos);
    // The click fell beside the last section, where there is no column to act on.
    if (logical < 0)
        return;
    QMenu menu(this);
    const QString name = m_model->column(logical).name;
    QStringList groups = groupColumns();
    if (groups.contains(name, Qt::CaseInsensitive)) {
        // The list is read anew and written back whole, and setGroupColumns numbers it from 0, so
        // no gap is left: grouping by A, B, C without B gives A 0 and C 1.
        menu.addAction(kzUiText(QStringLiteral("KzGrid_Ungroup")), this, [this, name] {
            QStringList g = groupColumns();
            g.removeAll(name);
            setGroupColumns(g);
        });
    } else {
        // The column joins at the end of the list, which makes it the innermost group.
        menu.addAction(kzUiText(QStringLiteral("KzGrid_GroupByColumn")), this,
                       [this, name] { setGroupColumns(groupColumns() << name); });
    }
    menu.addAction(kzUiText(QStringLiteral("MainForm_FullExpand")), this, &TKzGrid::FullExpand);
    menu.addAction(kzUiText(QStringLiteral("MainForm_FullCollapse")), this, &TKzGrid::FullCollapse);
    menu.exec(m_header->mapToGlobal(pos));
}

TKzGrid::~TKzGrid() = default;

// Binding a new source overwrites the hints and the Insert, Edit and Delete buttons, so a window
// that wants them otherwise must set them after this call. Binding the same source again returns
// early and leaves such settings alone.
void TKzGrid::setDataSource(KzDataSource *source)
{
    if (m_model->dataSource() == source)
        return;
    m_model->setDataSource(source);
    if (source)
        connect(source, &KzDataSource::stateChanged, m_navigator, &KzGridNavigator::updateStates);
    m_model->setCellHints(true);
    m_navigator->setHintsVisible(true);
    m_navigator->setButtonVisible(KzNavButton::Insert, true);
    m_navigator->setButtonVisible(KzNavButton::Edit, true);
    m_navigator->setButtonVisible(KzNavButton::Delete, false);
    m_navigator->setButtonEnabled(KzNavButton::Delete, false);
    m_navigator->updateStates();
}

KzDataSource *TKzGrid::DataSource() const
{
    return m_model->dataSource();
}
KzDataSet *TKzGrid::dataSet() const
{
    return m_model->dataSet();
}

// ------------------------------------------------------------------ columns

int TKzGrid::indexOf(const QString &name) const
{
    return m_model->columnByName(name);
}

// The header is set from the column before the caller gets the reference. A width or visibility
// changed through it afterwards reaches the header only through columnChanged.
KzGridColumn &TKzGrid::addColumn(const QString &fieldName, const QString &caption, KzGridEditor editor,
                                 const QString &name)
{
    KzGridColumn c;
    c.fieldName = fieldName;
    c.caption = caption;
    c.editor = editor;
    // A field "Cust_Name" without a name of its own becomes "Column_Cust_Name", the name the other
    // methods then find it by.
    c.name = name.isEmpty() ? QStringLiteral("Column_") + fieldName : name;
    // Money formats are copied at this moment; a later change of the money settings reaches the
    // column through ApplyMoneyFormat.
    if (editor == KzGridEditor::Money) {
        c.displayFormat = KzMoneyFormat::CurrentDisplayFormat();
        c.editFormat = KzMoneyFormat::CurrentEditFormat();
    }
    const int at = m_model->addColumn(c);
    applyColumnToView(at);
    return m_model->column(at);
}

// Carries a column's stored width and visibility over to the header. A width of 0 or less counts
// as not set, and the section keeps the size it has.
void TKzGrid::applyColumnToView(int column)
{
    const KzGridColumn &c = m_model->column(column);
    if (c.width > 0)
        m_header->resizeSection(column, c.width);
    m_header->setSectionHidden(column, !c.visible);
}

void TKzGrid::removeColumn(const QString &name)
{
    const int at = indexOf(name);
    if (at >= 0)
        m_model->removeColumn(at);
}

// The pointer leads to the model's own column, or is null for an unknown name. Follow changes made
// through it with columnChanged, or the header keeps the old width and visibility.
KzGridColumn *TKzGrid::column(const QString &name)
{
    const int at = indexOf(name);
    return at >= 0 ? &m_model->column(at) : nullptr;
}

KzGridColumn *TKzGrid::columnByField(const QString &fieldName)
{
    const int at = m_model->columnByField(fieldName);
    return at >= 0 ? &m_model->column(at) : nullptr;
}

int TKzGrid::columnCount() const
{
    return m_model->columnCount();
}
KzGridColumn &TKzGrid::columnAt(int index)
{
    return m_model->column(index);
}

void TKzGrid::columnChanged(const QString &name)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    applyColumnToView(at);
    m_model->columnChanged(at);
}

QStringList TKzGrid::columnOrder() const
{
    QStringList names;
    for (int v = 0; v < m_header->count(); ++v)
        names.append(m_model->column(m_header->logicalIndex(v)).name);
    return names;
}

// Named columns are moved to the front one by one and the rest follow in their old order. With A B
// C D shown and names D, B: D goes to 0, giving D A B C, then B to 1, giving D B A C. An unknown
// name uses up no position.
void TKzGrid::setColumnOrder(const QStringList &names)
{
    int visual = 0;
    for (const QString &name : names) {
        const int logical = indexOf(name);
        if (logical < 0)
            continue;
        m_header->moveSection(m_header->visualIndex(logical), visual++);
    }
}

bool TKzGrid::columnVisible(const QString &name) const
{
    const int at = indexOf(name);
    // The header is asked rather than the column's `visible` flag, so a flag changed directly does
    // not count until columnChanged has applied it.
    return at >= 0 && !m_header->isSectionHidden(at);
}

void TKzGrid::setColumnVisible(const QString &name, bool visible)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).visible = visible;
    m_header->setSectionHidden(at, !visible);
    m_footer->update();
}

int TKzGrid::columnWidth(const QString &name) const
{
    const int at = indexOf(name);
    // This is the stored width, so a hidden column still reports the width it will have when
    // shown; 0 also stands for an unknown name.
    return at >= 0 ? m_model->column(at).width : 0;
}

void TKzGrid::setColumnWidth(const QString &name, int width)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).width = width;
    m_header->resizeSection(at, width);
}

void TKzGrid::setColumnCaption(const QString &name, const QString &caption)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).caption = caption;
    m_model->columnChanged(at);
}

void TKzGrid::setColumnReadOnly(const QString &name, bool readOnly)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).readOnly = readOnly;
    m_model->columnChanged(at);
}

void TKzGrid::setAllReadOnly(bool readOnly)
{
    // The flags are set directly and the view is repainted once, instead of a columnChanged call
    // for each column as in setColumnReadOnly.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_model->column(i).readOnly = readOnly;
    m_view->viewport()->update();
}

// ------------------------------------------------------------------ order

void TKzGrid::setSorting(const QList<QPair<QString, bool>> &columns)
{
    // Every column is cleared first, so one missing from the list drops out of the sort. Grouping
    // is left as it is.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_model->column(i).sortIndex = -1;
    int n = 0;
    for (const auto &[name, descending] : columns) {
        const int at = indexOf(name);
        if (at < 0)
            continue;
        // The position is counted only for names that are found, which leaves no gaps: for A, X, B
        // with X unknown, A gets 0 and B gets 1.
        m_model->column(at).sortIndex = n++;
        m_model->column(at).descending = descending;
    }
    m_model->applyOrder();
    m_header->viewport()->update();
}

void TKzGrid::clearSorting()
{
    setSorting({});
}

QList<KzSortField> TKzGrid::sortFields() const
{
    return m_model->orderFields();
}

void TKzGrid::setGroupColumns(const QStringList &names)
{
    // The list replaces the whole grouping, so an empty one ungroups the grid. This method leaves
    // each column's sortIndex as it was.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_model->column(i).groupIndex = -1;
    int n = 0;
    for (const QString &name : names) {
        const int at = indexOf(name);
        if (at >= 0)
            m_model->column(at).groupIndex = n++;
    }
    m_model->applyOrder();
    m_header->viewport()->update();
}

QStringList TKzGrid::groupColumns() const
{
    QStringList names;
    for (int c : m_model->groupColumns())
        names.append(m_model->column(c).name);
    return names;
}

void TKzGrid::FullExpand()
{
    m_model->fullExpand();
}
void TKzGrid::FullCollapse()
{
    m_model->fullCollapse();
}

// ------------------------------------------------------------------ summaries

void TKzGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}
bool TKzGrid::footerVisible() const
{
    // isHidden tells only whether the footer itself was hidden, so the answer is right even before
    // the window is shown, when isVisible would still be false.
    return !m_footer->isHidden();
}

void TKzGrid::setFooterSummary(const QString &name, KzSummaryKind kind)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).footerSummary = kind;
    m_model->columnChanged(at);
    // A summary brings the footer up by itself, but setting None does not take it away, as other
    // columns may still have theirs; use setFooterVisible for that.
    if (kind != KzSummaryKind::None)
        m_footer->setVisible(true);
    m_footer->update();
}

void TKzGrid::setGroupSummary(const QString &name, KzSummaryKind kind)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    m_model->column(at).groupSummary = kind;
    m_model->rebuild();
}

QString TKzGrid::footerText(const QString &name) const
{
    const int at = indexOf(name);
    return at >= 0 ? m_model->footerText(at) : QString();
}

// ------------------------------------------------------------------ filter

void TKzGrid::setFilterValues(const QString &name, const QStringList &values)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    // A fresh filter replaces whatever the column had, be it a condition or other values; the two
    // are not combined. Repeated values collapse in the set.
    KzGridColumnFilter f;
    f.op = KzGridColumnFilter::Values;
    f.values = QSet<QString>(values.begin(), values.end());
    m_model->setColumnFilter(at, f);
}

void TKzGrid::setFilterCondition(const QString &name, KzGridColumnFilter::Op op, const QString &operand)
{
    const int at = indexOf(name);
    if (at < 0)
        return;
    KzGridColumnFilter f;
    f.op = op;
    f.operand = operand;
    m_model->setColumnFilter(at, f);
}

void TKzGrid::clearFilter()
{
    m_model->clearFilter();
}
bool TKzGrid::filtered() const
{
    return m_model->filtered();
}

// The methods that set a filter do not call this. It runs from the rowsRebuilt handler, so filters
// set straight on the model show up here too.
void TKzGrid::updateFilterBar()
{
    const bool on = m_model->filtered();
    m_filterBar->setVisible(on);
    m_filterText->setText(on ? m_model->filterDescription() : QString());
    m_header->viewport()->update();
}

void TKzGrid::setFilterDropDowns(bool on)
{
    m_header->setButtonsShown(on);
}

bool TKzGrid::filterDropDowns() const
{
    return m_header->buttonsShown();
}

void TKzGrid::showFilterMenu(int logical)
{
    QMenu menu(this);
    // A default-made filter stands for no filter on this column; filters on other columns stay.
    menu.addAction(kzUiText(QStringLiteral("KzGrid_FilterAll")), this,
                   [this, logical] { m_model->setColumnFilter(logical, KzGridColumnFilter()); });
    menu.addAction(kzUiText(QStringLiteral("KzGrid_FilterCustom")), this,
                   [this, logical] { ShowFilterDialog(m_model->column(logical).name); });
    menu.addSeparator();
    const QStringList values = m_model->distinctValues(logical);
    menu.setToolTipsVisible(true);
    for (const QString &value : values) {
        const QString text = value.isEmpty() ? kzUiText(QStringLiteral("KzGrid_FilterBlanks"))
                                             : kzFilterItemText(value, menu.fontMetrics());
        // The lambda keeps the full value, not the item's text, which may be cut short or have its
        // ampersands doubled and would then match nothing.
        QAction *item = menu.addAction(text, this, [this, logical, value] {
            KzGridColumnFilter f;
            f.op = KzGridColumnFilter::Values;
            f.values.insert(value);
            m_model->setColumnFilter(logical, f);
        });
        // The item may show only the start of a long value, so the tooltip carries it whole.
        if (!value.isEmpty())
            item->setToolTip(value);
    }
    // The menu opens under the button at the section's right edge: for a section that starts at
    // 100 and is 80 wide, x is 180 less kButtonWidth. The start is a viewport position, so
    // sideways scrolling is already counted in.
    const int x =
        m_header->sectionViewportPosition(logical) + m_header->sectionSize(logical) - KzGridHeader::kButtonWidth;
    menu.exec(m_header->viewport()->mapToGlobal(QPoint(x, m_header->height())));
}

void TKzGrid::ShowFilterDialog(const QString &name)
{
    // Without a name the focused column is taken. If nothing is focused, or the name is unknown,
    // `at` is negative and the loop picks the first shown column from the left; with all columns
    // hidden, no dialog opens.
    int at = name.isEmpty() ? m_view->currentIndex().column() : indexOf(name);
    if (at < 0) {
        for (int v = 0; v < m_header->count() && at < 0; ++v)
            if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
                at = m_header->logicalIndex(v);
    }
    if (at < 0)
        return;
    const KzGridColumn &c = m_model->column(at);
    KzGridFilterDialog dialog(c.caption.isEmpty() ? c.fieldName : c.caption, m_model->columnFilter(at),
                              m_model->distinctValues(at), this);
    if (dialog.exec() == QDialog::Accepted)
        m_model->setColumnFilter(at, dialog.filter());
}

// ------------------------------------------------------------------ rows

void TKzGrid::setNewItemRowVisible(bool visible)
{
    m_model->setNewItemRowVisible(visible);
}
bool TKzGrid::newItemRowVisible() const
{
    return m_model->newItemRowVisible();
}

void TKzGrid::setCellSelect(bool on)
{
    m_cellSelect = on;
    m_view->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // Whole rows chosen means no cell is edited in place (the option
    // "CanGridEdit" off): a double click or a key press opens no editor and
    // a click ticks no check box (KzGridDelegate).
    m_view->setEditTriggers(on ? kCellEditTriggers : QAbstractItemView::NoEditTriggers);
}

void TKzGrid::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// The selection lists cells, so a row with several selected cells is counted once. View rows are
// sorted before they are turned into dataset rows, and rows without a record are dropped: cells in
// view rows 5, 2 and 2, with a group on row 2, give just the dataset row behind view row 5.
QList<int> TKzGrid::selectedDataRows() const
{
    QList<int> rows;
    QSet<int> seen;
    QList<int> viewRows;
    for (const QModelIndex &i : m_view->selectionModel()->selectedIndexes())
        if (!seen.contains(i.row())) {
            seen.insert(i.row());
            viewRows.append(i.row());
        }
    std::sort(viewRows.begin(), viewRows.end());
    for (int r : viewRows) {
        const int d = m_model->dataRowOf(r);
        if (d >= 0)
            rows.append(d);
    }
    // With no record selected the focused one stands in, so a command on the selection works on
    // it; the list is empty only when the focus is not on a record either.
    if (rows.isEmpty() && focusedDataRow() >= 0)
        rows.append(focusedDataRow());
    return rows;
}

// Values come in the order of selectedDataRows, one for each row, duplicates kept. Without a
// dataset or such a field the list is empty.
QVariantList TKzGrid::selectedValues(const QString &fieldName) const
{
    QVariantList values;
    const KzDataSet *ds = dataSet();
    const int field = ds ? ds->fieldIndex(fieldName) : -1;
    if (field < 0)
        return values;
    for (int r : selectedDataRows())
        values.append(ds->valueAt(r, field));
    return values;
}

int TKzGrid::focusedDataRow() const
{
    return m_model->dataRowOf(m_view->currentIndex().row());
}

bool TKzGrid::focusedOnNewItemRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() && m_model->rowAt(i.row()).kind == KzGridRowKind::NewItem;
}

// Does nothing when the record has no view row at present. Otherwise the focus change runs through
// onCurrentChanged, so the dataset moves to the record as well.
void TKzGrid::focusDataRow(int dataRow)
{
    const int row = m_model->rowOfDataRow(dataRow);
    if (row < 0)
        return;
    // With nothing focused the current column is -1, which would make an invalid index; the first
    // column is used then.
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->setCurrentIndex(m_model->index(row, column));
}

int TKzGrid::visibleRowCount() const
{
    return m_model->rowCount();
}

void TKzGrid::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    const bool onNew = current.isValid() && m_model->rowAt(current.row()).kind == KzGridRowKind::NewItem;
    // The signal goes out only when the focus really enters or leaves the new-item row, not on
    // each move. It stands before the m_syncing test so that a move made by syncToDataSet is
    // announced too.
    if (onNew != m_onNewItemRow) {
        m_onNewItemRow = onNew;
        Q_EMIT newItemRowFocused(onNew);
    }
    // The dataset is already on this row when syncToDataSet moves the focus, so there is nothing
    // to write back, and focusedRecordChanged is not emitted for such moves.
    if (m_syncing)
        return;
    const int dataRow = m_model->dataRowOf(current.row());
    KzDataSet *ds = dataSet();
    // On a group row or the new-item row the dataset stays on the record it had.
    if (dataRow < 0 || !ds || !ds->Active())
        return;
    if (ds->currentRow() != dataRow) {
        try {
            // Record numbers start at 1 and dataset rows at 0, so row 4 is record 5.
            ds->setRecNo(dataRow + 1);
        } catch (const KzError &e) {
            Q_EMIT errorOccurred(e.message());
            // The dataset refused the move, so the focus has to return to its current record. This
            // is queued because the selection model is still in the middle of the change that
            // called this slot.
            QMetaObject::invokeMethod(
                this, [this] { syncToDataSet(); }, Qt::QueuedConnection);
            return;
        }
    }
    Q_EMIT focusedRecordChanged(dataRow);
}

void TKzGrid::syncToDataSet()
{
    const KzDataSet *ds = dataSet();
    // A focus on the new-item row is left there, or a rebuild would pull the user away from the
    // row being filled in.
    if (!ds || !ds->Active() || focusedOnNewItemRow())
        return;
    const int row = m_model->rowOfDataRow(ds->currentRow());
    if (row < 0 || row == m_view->currentIndex().row())
        return;
    // The flag must be up while the focus changes, because currentChanged calls onCurrentChanged
    // at once, within the call below.
    m_syncing = true;
    const int column = std::max(0, m_view->currentIndex().column());
    m_view->selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    m_syncing = false;
}

// ------------------------------------------------------------------ navigator

void TKzGrid::setNavigatorVisible(bool visible)
{
    m_navigator->setVisible(visible);
}
bool TKzGrid::navigatorVisible() const
{
    return !m_navigator->isHidden();
}

// ------------------------------------------------------------------ copy and money

void TKzGrid::setCanCopy(bool canCopy)
{
    m_view->canCopy = canCopy;
}

void TKzGrid::applyMoneyFormats()
{
    ApplyMoneyFormat(KzMoneyFormat::CurrencyDecimals(), KzMoneyFormat::CurrentEditFormat(),
                     KzMoneyFormat::CurrentDisplayFormat());
}

void TKzGrid::ApplyMoneyFormat(int /*decimals: the formats carry them*/, const QString &editFormat,
                               const QString &displayFormat)
{
    for (int i = 0; i < m_model->columnCount(); ++i) {
        KzGridColumn &c = m_model->column(i);
        // Columns that are not money, and money columns whose design format is to be kept, are
        // passed over.
        if (!c.isCurrency() || kzKeepsDesignMoneyFormat(c.displayFormat, c.fieldName))
            continue;
        c.displayFormat = displayFormat;
        c.editFormat = editFormat;
        m_model->columnChanged(i);
    }
}

// The reference leads to the model's own hook, so a window sets it by assigning to the call's
// result.
std::function<void(int, const KzGridColumn &, QString &)> &TKzGrid::OnGetDisplayText()
{
    return m_model->OnGetDisplayText;
}
std::function<void(const KzGridColumn &, const QVariant &)> &TKzGrid::OnEditValueChanged()
{
    return m_model->OnEditValueChanged;
}

// ------------------------------------------------------------------ layouts

QString TKzGrid::viewName() const
{
    return m_viewName.isEmpty() ? objectName() : m_viewName;
}

QWidget *TKzGrid::ownerForm() const
{
    // The form is the nearest window, or the widget a sub-window of the main
    // window's MDI area holds.
    QWidget *w = parentWidget();
    // An MDI sub-window is not a window in Qt's sense, so without the second test the climb would
    // end at the main window and grids of different child forms would share one owner. The result
    // is null only for a grid without a parent.
    while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w;
}

// A grid "KzGrid1" on "CustomerForm" gives "CustomerForm_KzGrid1". Both object names must be set
// before this is read, and changing either changes the layout's name.
QString TKzGrid::layoutName() const
{
    const QWidget *owner = ownerForm();
    return (owner ? owner->objectName() : QString()) + u'_' + viewName();
}

QByteArray TKzGrid::StoreLayout() const
{
    KzGridLayoutData layout;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        const KzGridColumn &c = m_model->column(i);
        KzGridLayoutColumn s;
        s.name = c.name;
        s.position = m_header->visualIndex(i);
        // The width comes from the column, not the header, whose size for a hidden section is 0.
        s.width = c.width;
        s.visible = !m_header->isSectionHidden(i);
        // A grouped column is stored without a sort position; its direction is kept, since it
        // orders the groups.
        s.sortIndex = c.groupIndex < 0 ? c.sortIndex : -1;
        s.descending = c.descending;
        s.groupIndex = c.groupIndex;
        layout.columns.append(s);
    }
    return kzWriteGridLayout(layout);
}

void TKzGrid::RestoreLayout(const QByteArray &bytes)
{
    const KzGridLayoutData layout = kzReadGridLayout(bytes); // throws before anything changes
    // Stored columns the design lacks are passed over: the view keeps only
    // its design's columns. Design columns the bytes lack keep their design.
    QList<QPair<int, int>> stored; // position, logical
    BeginUpdate();
    for (const KzGridLayoutColumn &s : layout.columns) {
        const int at = indexOf(s.name);
        if (at < 0)
            continue;
        KzGridColumn &c = m_model->column(at);
        c.width = s.width;
        c.visible = s.visible;
        c.sortIndex = s.sortIndex;
        c.descending = s.descending;
        c.groupIndex = s.groupIndex;
        if (s.width > 0)
            m_header->resizeSection(at, s.width);
        m_header->setSectionHidden(at, !s.visible);
        stored.append({s.position, at});
    }
    // The slots the stored columns hold now are refilled in their stored order.
    QList<int> slots;
    // Example: the header shows A B C D and the bytes hold C, D, A in that order but not B. The
    // slots are 0, 2 and 3, filled with C, D and A, which gives C B D A; B keeps its place.
    for (const auto &[position, logical] : stored)
        slots.append(m_header->visualIndex(logical));
    std::sort(slots.begin(), slots.end());
    std::sort(stored.begin(), stored.end());
    QList<int> order;
    for (int v = 0; v < m_header->count(); ++v)
        order.append(m_header->logicalIndex(v));
    for (int k = 0; k < slots.size(); ++k)
        order[slots[k]] = stored[k].second;
    // Going from left to right, each section comes from position v or further right, so those
    // already placed are not disturbed.
    for (int v = 0; v < order.size(); ++v)
        m_header->moveSection(m_header->visualIndex(order[v]), v);
    // Sort and group positions renumbered from 0 in their stored order.
    auto renumber = [this](int KzGridColumn::*member) {
        QList<int> cols;
        for (int i = 0; i < m_model->columnCount(); ++i)
            if (m_model->column(i).*member >= 0)
                cols.append(i);
        // Stored columns that were passed over leave gaps, and columns the bytes lack keep
        // positions that may clash. Positions 0, 2, 2 become 0, 1, 2; on a tie the stable sort
        // keeps creation order.
        std::stable_sort(cols.begin(), cols.end(), [this, member](int a, int b) {
            return m_model->column(a).*member < m_model->column(b).*member;
        });
        for (int k = 0; k < cols.size(); ++k)
            m_model->column(cols[k]).*member = k;
    };
    renumber(&KzGridColumn::sortIndex);
    renumber(&KzGridColumn::groupIndex);
    // The order is applied once, after both renumberings, so the model never sorts by
    // half-restored positions.
    m_model->applyOrder();
    EndUpdate();
}

// Calls may be nested: only the first one stops the view's painting and only the matching last
// EndUpdate resumes it, so each BeginUpdate needs its EndUpdate.
void TKzGrid::BeginUpdate()
{
    if (m_updateDepth++ == 0)
        m_view->setUpdatesEnabled(false);
}

void TKzGrid::EndUpdate()
{
    // A surplus call is ignored; a negative depth would keep the next BeginUpdate from stopping
    // the painting.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0) {
        m_view->setUpdatesEnabled(true);
        m_view->viewport()->update();
        m_header->viewport()->update();
        m_footer->update();
    }
}

void SortLikeGridView(KzDataSet &dataSet, const TKzGrid &view)
{
    SortLikeGridView(dataSet, view.sortFields());
}

QString kzFilterItemText(const QString &value, const QFontMetrics &metrics, int maxWidth)
{
    // Line breaks and runs of spaces become single spaces first, so a value of several lines fits
    // one menu item.
    QString text = metrics.elidedText(value.simplified(), Qt::ElideRight, maxWidth);
    // Doubling comes after the cut, so the width is measured on the text as shown and a pair is
    // never split: "A & B" becomes "A && B", which the menu shows as "A & B".
    return text.replace(u'&', QStringLiteral("&&"));
}
