/*
 * Offers a grid's columns as check items and writes the ticks back to the grid. setTableView fills
 * the list from the current visibility, the all and none buttons change only the ticks, and
 * DoAction applies them on OK, so Cancel leaves the columns as they were. Each item shows a
 * caption but carries the column name, which links the two steps. SetGridUI runs the exchange
 * modally, and two small helpers pass expand and collapse on to a grid.
 */
#include "client/widgets/SetGridForm.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/core/DM_Root.h"
#include "client/widgets/KzGrid.h"

namespace {
const char *const kKeyNames[] = {"CUST_ID", "CONTACT_ID", "PROVIDE_ID", "CHANNEL_ID", "PRODUCT_ID", "CUST_ACTIVE_ID"};

// The test is a substring match on the upper-cased name, so the entries of kKeyNames must be upper
// case. Column_Cust_ID becomes COLUMN_CUST_ID and matches CUST_ID, while Column_Cust_Name matches
// none and is listed.
bool isKeyColumn(const QString &name)
{
    const QString upper = name.toUpper();
    for (const char *key : kKeyNames)
        if (upper.contains(QLatin1String(key)))
            return true;
    return false;
}
} // namespace

TSetGridForm::TSetGridForm(QWidget *parent) : TSetForm(parent)
{
    setObjectName(QStringLiteral("SetGridForm"));
    setWindowTitle(kzUiText(QStringLiteral("SetGridForm_Caption")));
    m_list = new QListWidget(this);
    m_list->setFixedSize(184, 392);
    KzButton4 = new QPushButton(kzUiText(QStringLiteral("SetGridForm_AllSelect")), this);
    KzButton3 = new QPushButton(kzUiText(QStringLiteral("SetGridForm_AllNotSelect")), this);
    KzButton2 = new QPushButton(kzUiText(QStringLiteral("SetGridForm_OK")), this);
    KzButton1 = new QPushButton(kzUiText(QStringLiteral("SetGridForm_Cancel")), this);
    KzButton2->setDefault(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {KzButton4, KzButton3, KzButton2, KzButton1})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(KzButton4, &QPushButton::clicked, this, [this] { setAll(true); });
    connect(KzButton3, &QPushButton::clicked, this, [this] { setAll(false); });
    connect(KzButton2, &QPushButton::clicked, this, [this] {
        DoAction();
        accept();
    });
    connect(KzButton1, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetGridForm::setTableView(TKzGrid *view)
{
    FTableView = view;
    m_list->clear();
    if (!view)
        return;
    for (const QString &name : view->columnOrder()) {
        // A skipped column gets no item, so DoAction leaves its visibility unchanged.
        if (isKeyColumn(name))
            continue;
        const KzGridColumn *c = view->column(name);
        auto *item = new QListWidgetItem(c->caption.isEmpty() ? c->fieldName : c->caption, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(view->columnVisible(name) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, name);
    }
}

void TSetGridForm::setAll(bool checked)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TSetGridForm::DoAction()
{
    // The QPointer turns null when the grid is deleted, so this covers a vanished grid as well as
    // one that was not set.
    if (!FTableView)
        return;
    FTableView->BeginUpdate();
    for (int i = 0; i < m_list->count(); ++i)
        FTableView->setColumnVisible(m_list->item(i)->data(Qt::UserRole).toString(),
                                     m_list->item(i)->checkState() == Qt::Checked);
    FTableView->EndUpdate();
}

void SetGridUI(TKzGrid *grid)
{
    if (!grid)
        return;
    {
        // The dialog is destroyed at the end of this block, before the rights are applied; that
        // step follows Cancel as well as OK.
        TSetGridForm form(grid);
        form.setTableView(grid);
        form.exec();
    }
    // The window's rights hide again what its user may not see.
    if (auto *owner = dynamic_cast<TRootForm *>(grid->ownerForm()))
        owner->ApplyRight();
}

void FullExpandGrid(TKzGrid *grid)
{
    if (grid)
        grid->FullExpand();
}

void FullCollapseGrid(TKzGrid *grid)
{
    if (grid)
        grid->FullCollapse();
}
