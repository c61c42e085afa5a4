/*
 * Carries a list window from construction to closing. The derived window makes its grids,
 * registers them with addGridCommands and places them with layOut; FormShow then runs the first
 * search. Two lists link the steps: m_gridCommands is what applyGridRights goes through, and
 * m_grids is what StoreUI and RestoreUI pass on. Columns are found by the name gridColumnName
 * builds, both when they are made and when they are captioned.
 */
#include "client/office/OfficeListForm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "client/core/DM_Client.h"
#include "client/core/KzHeldRights.h"
#include "client/core/KzRights.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzGridCommands.h"
#include "client/widgets/KzClientServicesUI.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzDateEdit.h"
#include "client/widgets/KzGrid.h"

namespace {

// A field "Title" gives the column name "Grid_Title".
QString gridColumnName(const KzOfficeColumn &c)
{
    return QStringLiteral("Grid_") + QLatin1String(c.field);
}

} // namespace

TOfficeListForm::TOfficeListForm(QWidget *owner, const char *name, const char *logKey)
    : TMDIForm(owner), m_logKey(QString::fromLatin1(logKey))
{
    setObjectName(QString::fromLatin1(name));
    // Ended by the Endupdate at the close of FormShow, so building the window and its first search
    // fall in between.
    Beginupdate();
}

TKzGrid *TOfficeListForm::makeGrid(const char *name, const QList<KzOfficeColumn> &columns, int dateWidth)
{
    auto *grid = new TKzGrid(this);
    grid->setObjectName(QString::fromLatin1(name));
    // Captions stay empty until setColumnCaptions. The width goes by the end of the field name,
    // case-sensitively: with dateWidth 90, "PlanDate" gets 90, while "DateFrom" and "Plandate" get
    // 120.
    for (const KzOfficeColumn &c : columns)
        grid->addColumn(QString::fromLatin1(c.field), QString(), c.check ? KzGridEditor::Check : KzGridEditor::Text,
                        gridColumnName(c))
            .width = QLatin1String(c.field).endsWith(QLatin1String("Date")) ? dateWidth : 120;
    grid->setAllReadOnly(true);
    grid->setCellSelect(false);
    grid->setNavigatorVisible(false);
    grid->setNewItemRowVisible(false);
    return grid;
}

void TOfficeListForm::setColumnCaptions(TKzGrid *grid, const QList<KzOfficeColumn> &columns)
{
    for (const KzOfficeColumn &c : columns)
        grid->setColumnCaption(gridColumnName(c), kzUiText(c.captionKey));
}

void TOfficeListForm::layOut(QHBoxLayout *filter, TKzGrid *master, QTabWidget *details)
{
    // FormShow uses this pointer unchecked, so layOut must have run before the window is shown.
    m_details = details;
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(master);
    splitter->addWidget(details);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(filter);
    layout->addWidget(splitter, 1);
}

KzGridCommands *TOfficeListForm::addGridCommands(const char *suffix, TKzGrid *grid)
{
    // The suffix keeps the command names of several grids apart: "Detail" gives "PrintDetail",
    // "ExportDetail" and so on.
    const QString s = QString::fromLatin1(suffix);
    auto *commands =
        new KzGridCommands(this,
                           {QStringLiteral("Print") + s, QStringLiteral("Export") + s, QStringLiteral("SetGrid") + s,
                            QStringLiteral("FullExpand") + s, QStringLiteral("FullCollapse") + s},
                           [grid] { return grid; });
    m_gridCommands.append(commands);
    m_grids.append(grid);
    return commands;
}

QMenu *TOfficeListForm::addGridMenu(TKzGrid *grid, const char *name, const QList<QList<const char *>> &groups,
                                    KzGridCommands *commands, std::function<void()> beforePopup)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    for (const QList<const char *> &group : groups) {
        if (!menu->actions().isEmpty())
            menu->addSeparator();
        // m_command must be set by now, since calling an empty std::function throws.
        for (const char *item : group)
            menu->addAction(m_command(QString::fromLatin1(item)));
    }
    commands->addTo(menu);
    kzAttachGridMenu(grid, menu, std::move(beforePopup));
    return menu;
}

void TOfficeListForm::onDoubleClick(TKzGrid *grid, std::function<void()> handler)
{
    // The clicked index is dropped, so the handler has to find its row itself.
    connect(grid->view(), &QAbstractItemView::doubleClicked, this,
            [handler = std::move(handler)] { kzRunCommand(handler); });
}

void TOfficeListForm::triggerIfOffered(QAction *action)
{
    // Goes by the state the action has now and refreshes nothing; the caller must set the items'
    // state first.
    if (action->isEnabled() && action->isVisible())
        action->trigger();
}

void TOfficeListForm::applyGridRights()
{
    for (KzGridCommands *commands : m_gridCommands)
        commands->applyRights(kzHoldsSystemRight);
}

void TOfficeListForm::fillPeriods(QComboBox *periods)
{
    // Fills the box only while it is empty, so a later call keeps the chosen period. Signals are
    // blocked because the first item moves the index from -1 to 0, which would otherwise set off
    // periodChange.
    if (DM_ClientForm && periods->count() == 0) {
        const QSignalBlocker quiet(periods);
        FillStatwheel(*DM_ClientForm, periods);
    }
}

void TOfficeListForm::connectPeriods(QComboBox *periods)
{
    connect(periods, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box is cleared and no period is chosen.
        if (index >= 0)
            m_filter.periodChange();
    });
}

void TOfficeListForm::presetDates(QComboBox *periods, TKzDateEdit *from, TKzDateEdit *to)
{
    QDate first, last;
    DM_ClientForm->StatwheelChange(first, last, periods->currentIndex());
    from->setDate(first);
    to->setDate(last);
}

void TOfficeListForm::fillUsers(QComboBox *users, const char *allKey, const QStringList &names)
{
    // Cleared first, so that refilling adds no name twice. The "all" entry takes index 0, so a
    // name at position n of the list stands at n + 1.
    users->clear();
    users->addItem(kzUiText(allKey));
    users->addItems(names);
    users->setCurrentIndex(0);
}

void TOfficeListForm::StoreUI()
{
    TMDIForm::StoreUI();
    DM_ClientForm->SaveGridUI(m_grids);
}

void TOfficeListForm::RestoreUI()
{
    TMDIForm::RestoreUI();
    DM_ClientForm->LoadGridUI(m_grids);
}

void TOfficeListForm::FormCreate(QObject *Sender)
{
    TMDIForm::FormCreate(Sender);
    SetSystemLogByOpen(m_logKey);
}

void TOfficeListForm::FormShow(QObject *Sender)
{
    TMDIForm::FormShow(Sender);
    m_details->setCurrentIndex(0);
    // The first tab is chosen beforehand, so the search starts with that tab showing.
    kzRunCommand([this] { Button_SearchClick(); });
    Endupdate();
}

void TOfficeListForm::FormDestroy(QObject *Sender)
{
    // The reverse of FormCreate: the close entry is written while the base form is still to be
    // torn down.
    kzRunCommand([this] { SetSystemLogByClose(m_logKey); });
    TMDIForm::FormDestroy(Sender);
}
