/*
 * Shows a one-column list in a dialog and hands the picked row on. The constructor builds the grid
 * and buttons; each FormShow then sets the texts, reloads the list through Load, sorts it and
 * moves to the preselected value. OK and a double click share OKClick, which calls Choose while
 * the row is still current and then closes the dialog.
 */
#include "client/orders/KzListPicker.h"

#include <QPushButton>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFormUtils.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzLayouting.h"
#include "common/dataset/KzDataSetRoutines.h"

KzListPicker::KzListPicker(QWidget *AOwner, const QString &formKey, const QString &gridName, const QString &field)
    : TSetForm(AOwner), m_formKey(formKey), m_field(field)
{
    setObjectName(formKey);
    DataSource1 = new KzDataSource(&ClientDataSet1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    m_grid = new TKzGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setNavigatorVisible(false);
    m_grid->setNewItemRowVisible(false);
    m_grid->addColumn(field).readOnly = true;
    // The grid knows the column as "Column_" plus the field name; width, caption and sorting all
    // address it by that name.
    m_grid->setColumnWidth(QStringLiteral("Column_") + field, 220);
    m_grid->setCellSelect(false);
    m_grid->setMinimumSize(260, 300);
    m_grid->setDataSource(DataSource1);
    kzMakeOkCancel(this, KzButton1, KzButton2);

    using namespace KzLayouting;
    Column{stretch(m_grid, 1), Row{Stretch{}, KzButton1, KzButton2}}.fixedSize().attachTo(this);

    kzConnectCommand(KzButton1, &QPushButton::clicked, this, [this] { OKClick(); });
    kzConnectCommand(m_grid, &TKzGrid::doubleClicked, this, [this] { OKClick(); });
    connect(KzButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void KzListPicker::InitUI()
{
    // Text keys are built from the form key, so a picker keyed "X" reads "X_Caption",
    // "X_KzButton1" and "X_KzButton2".
    TSetForm::InitUI();
    const QString caption = m_formKey + QStringLiteral("_Caption");
    const QString ok = m_formKey + QStringLiteral("_KzButton1");
    const QString cancel = m_formKey + QStringLiteral("_KzButton2");
    setWindowTitle(kzUiText(caption));
    KzButton1->setText(kzUiText(ok));
    KzButton2->setText(kzUiText(cancel));
    m_grid->setColumnCaption(QStringLiteral("Column_") + m_field, ColumnCaption());
}

void KzListPicker::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    InitUI();
    // The list arrives sorted as the grid shows it, so its first row is the
    // grid's first.
    ClientDataSet1.setData(Load());
    m_grid->setSorting({{QStringLiteral("Column_") + m_field, SortedDescending()}});
    ClientDataSet1.First();
    const QString value = PreselectValue();
    if (!value.isEmpty())
        ClientDataSet1.Locate(PreselectField(), value);
}

void KzListPicker::OKClick()
{
    // With an empty list there is no row to choose: Choose is skipped, yet the dialog still ends
    // as accepted, so acceptance alone does not prove a choice.
    if (kzHasRows(ClientDataSet1))
        Choose();
    accept();
}
