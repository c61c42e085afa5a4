#pragma once

#include <QList>
#include <QPointer>
#include <QTabWidget>
#include <QVariant>

#include <functional>

#include "client/core/KzUiText.h"
#include "client/kit/KzDetailTabs.h"
#include "client/widgets/KzGrid.h"

class QPoint;

// The tab strip of a module window's details, without knowing the module:
// pages by row index, the tab switch (post, load, rights) and the signals of
// the tab grids. `KzDetailTabs<Module, Tab>` fills it from the rows.
// A page's grid is built when the page is first shown or its grid is first
// asked for (`View`, `Views`), so a window that shows one tab pays for one.
class KzDetailTabPages : public QTabWidget
{
    Q_OBJECT
public:
    explicit KzDetailTabPages(QWidget *parent = nullptr);

    // The tab grids in display order (every one built).
    QList<TKzGrid *> Views() const;
    // The grid of a tab by its name ("TabDetailContact"), built when it was
    // not yet; null when unknown.
    TKzGrid *View(const QString &tabName) const;
    // The grids built so far in display order, for storing and restoring
    // layouts without building the others.
    QList<TKzGrid *> builtViews() const;
    // The grid of a tab by its name when it was built; null otherwise.
    TKzGrid *builtView(const QString &tabName) const;
    // The page of a tab by its name.
    QWidget *Page(const QString &tabName) const;
    bool TabShown(const QString &tabName) const;
    // Makes the tab of the name current when it is shown.
    void showTab(const QString &tabName);
    // The row index of the current page; -1 without one.
    int currentRowIndex() const;
    // Loads the current tab's rows again (the record changed).
    void reloadCurrentTab();

Q_SIGNALS:
    // The active tab changed and its rows were loaded.
    void currentTabLoaded(int row);
    // A right click and a double click on the grid of the tab of row `row`.
    void gridContextMenuRequested(int row, const QPoint &globalPos);
    void gridDoubleClicked(int row);
    // The grid of row `row` was just built (its page first shown or its grid
    // first asked for): a window puts on it what it put on the others.
    void gridReady(int row, TKzGrid *grid);

protected:
    // Adds the page of the next row; `build` puts its grid on the page when
    // the grid is first needed.
    void addRowPage(const QString &name, const QString &captionKey, int image,
                    std::function<TKzGrid *(QWidget *page)> build);
    // Listens to the tab switch; called once every page is added.
    void followTabSwitch();
    QWidget *pageAt(int row) const { return m_pages.value(row); }
    // The grid of a row, built when it was not yet.
    TKzGrid *gridAt(int row) const;
    // The grid of a row; null until built.
    TKzGrid *builtGridAt(int row) const { return m_grids.value(row); }
    // A row's grid was just built; what the others got is put on it here.
    virtual void gridBuilt(int row, TKzGrid *grid)
    {
        Q_UNUSED(row);
        Q_UNUSED(grid);
    }

    // ---- the tab switch
    // Posts what the user left pending (a row that fails its check raises,
    // and the user stays on its tab).
    virtual void postPending() {}
    virtual void loadRow(int row) = 0;
    virtual bool applyRights() = 0;

private:
    void onCurrentChanged(int index);
    TKzGrid *buildGrid(int row);
    int rowOfName(const QString &tabName) const;

    // Display order, as the rows; a grid is null until built.
    mutable QList<TKzGrid *> m_grids;
    QList<QWidget *> m_pages;
    QList<std::function<TKzGrid *(QWidget *page)>> m_builders;
    int m_lastIndex = -1;
    bool m_reverting = false;
};

// The detail tabs of a module window made from its rows: pages, captions,
// the rights steps (read, insert, the current tab's columns), the tab switch
// and the rows' loading for the current record. A module overrides the
// hooks only where its window truly differs.
template <typename Module, typename Tab>
class KzDetailTabs : public KzDetailTabPages
{
public:
    using Row = KzDetailTabRow<Module, Tab>;

    // `recordKey` gives the key of the record whose details show (loading
    // without a loader hook); `handlers` the window's part of the columns.
    KzDetailTabs(Module &module, const QList<Row> &rows, QWidget *parent = nullptr,
                 std::function<QVariant()> recordKey = {}, const KzColumnHandlers &handlers = {})
        : KzDetailTabPages(parent), m_module(module), m_rows(rows), m_recordKey(std::move(recordKey))
    {
        setDocumentMode(true);
        for (const Row &row : m_rows) {
            addRowPage(row.name, row.captionKey, row.image, [&module, &row, handlers](QWidget *page) {
                QList<KzColumnRow> columns = row.columns;
                if (row.allReadOnly)
                    for (KzColumnRow &c : columns)
                        c.readOnly = true;
                return kzAddDetailTabGrid(page, module.*row.source, columns, handlers, row.noEditButtons);
            });
        }
        followTabSwitch();
    }

    const QList<Row> &rows() const { return m_rows; }
    Module &module() const { return m_module; }
    // The row of the current tab; null without one.
    const Row *currentRow() const
    {
        const int index = currentRowIndex();
        return index < 0 ? nullptr : &m_rows[index];
    }
    const Row *rowOf(Tab type) const { return kzDetailTabRowOf(m_rows, type); }
    TKzGrid *gridOf(Tab type) const
    {
        const Row *row = rowOf(type);
        return row ? View(row->name) : nullptr;
    }

    // Captions from UI texts; without money types the money-type columns go.
    void InitUI()
    {
        m_captionsSet = true;
        for (int i = 0; i < m_rows.size(); ++i) {
            setTabText(indexOf(pageAt(i)), kzUiText(m_rows[i].captionKey));
            if (TKzGrid *grid = builtGridAt(i))
                kzSetDetailTabCaptions(grid, m_rows[i].columns);
        }
    }

    // The tab steps of the window's rights: tabs whose class lacks read go
    // (for good, or until the right returns when the row says both ways),
    // new-item rows and insert buttons follow the insert rights, and the
    // current tab's columns the edit rights (the insert right only on its
    // new-item row); false when no tab is left.
    bool ApplyRight()
    {
        m_rightsApplied = true;
        bool any = false;
        for (int i = 0; i < m_rows.size(); ++i) {
            const Row &row = m_rows[i];
            const int index = indexOf(pageAt(i));
            if (row.readBothWays)
                setTabVisible(index, readAllowed(row));
            else if (isTabVisible(index) && !readAllowed(row))
                setTabVisible(index, false);
            if (isTabVisible(index)) {
                any = true;
                // A grid not built yet gets it when it is (gridBuilt).
                if (TKzGrid *grid = builtGridAt(i); grid && !row.insertRights.isEmpty())
                    kzApplyInsertRightToGrid(grid, insertAllowed(row));
            }
        }
        if (any && !isTabVisible(currentIndex())) {
            for (int i = 0; i < count(); ++i)
                if (isTabVisible(i)) {
                    setCurrentIndex(i);
                    break;
                }
        }
        if (any)
            applyCurrentColumnRights();
        return any;
    }

    // Loads the rows of the tab of the type for the current record.
    void loadTab(Tab type)
    {
        if (const Row *row = rowOf(type))
            loadRow(int(row - m_rows.constData()));
    }
    // Runs the current tab's row check (raises its message).
    void checkCurrentRow() const { kzCheckDetailRow(m_module, currentRow()); }

protected:
    bool readAllowed(const Row &row) const { return kzDetailTabReadAllowed(row.readRight, row.readKind); }
    bool insertAllowed(const Row &row) const { return kzAnyEditRight(row.insertRights, roInsert); }

    // A grid built after the captions or the rights were set gets them now;
    // a module that overrides this calls it.
    void gridBuilt(int index, TKzGrid *grid) override
    {
        const Row &row = m_rows[index];
        if (!row.insertRights.isEmpty())
            QObject::connect(grid, &TKzGrid::newItemRowFocused, this,
                             [this, r = &row](bool on) { onNewItemRowFocused(*r, on); });
        if (m_captionsSet)
            kzSetDetailTabCaptions(grid, row.columns);
        if (!m_rightsApplied || !isTabVisible(indexOf(pageAt(index))))
            return;
        if (!row.insertRights.isEmpty())
            kzApplyInsertRightToGrid(grid, insertAllowed(row));
        if (currentRowIndex() == index)
            applyCurrentColumnRights();
    }

    // ---- hooks
    void loadRow(int row) override { kzLoadDetailTab(m_module, m_rows[row], m_recordKey ? m_recordKey() : QVariant()); }
    bool applyRights() override { return ApplyRight(); }
    // The columns by the insert right, for the new-item row; the row's
    // read-only columns stay read-only.
    virtual void applyInsertRightToColumns(const Row &row, TKzGrid *grid)
    {
        kzApplyInsertRightToColumns(grid, insertAllowed(row), row.columns);
    }
    // The module's edit rights on the tab columns (every row but the new one).
    virtual void applyEditRights() {}
    // The module's marks of a new-item row holding the focus: `alone` when
    // the row's grid reports its own focus, else for the current tab (null
    // without one) where the marks of the others go.
    virtual void markNewItemRow(const Row *row, bool onNewItemRow, bool alone)
    {
        Q_UNUSED(row);
        Q_UNUSED(onNewItemRow);
        Q_UNUSED(alone);
    }

private:
    // The current tab's columns: the insert right while its new-item row
    // has the focus, else the module's edit rights.
    void applyCurrentColumnRights()
    {
        const Row *row = currentRow();
        // A current page not built yet gets its rights when it is.
        TKzGrid *grid = row ? builtView(row->name) : nullptr;
        if (row && !grid)
            return;
        // The insert right opens the columns only while the new-item row has
        // the focus; every other row keeps the edit and field-group rights.
        const bool onNewItemRow =
            grid && !row->insertRights.isEmpty() && grid->newItemRowVisible() && grid->focusedOnNewItemRow();
        markNewItemRow(row, onNewItemRow, false);
        if (onNewItemRow)
            applyInsertRightToColumns(*row, grid);
        else
            applyEditRights();
    }
    void onNewItemRowFocused(const Row &row, bool onNewItemRow)
    {
        markNewItemRow(&row, onNewItemRow, true);
        if (onNewItemRow) {
            if (TKzGrid *grid = builtView(row.name))
                applyInsertRightToColumns(row, grid);
        } else {
            applyEditRights();
        }
    }

    Module &m_module;
    const QList<Row> &m_rows;
    std::function<QVariant()> m_recordKey;
    bool m_captionsSet = false;
    bool m_rightsApplied = false;
};
