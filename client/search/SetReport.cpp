/*
 * A small dialog that edits the name and the row count of a report template. FormShow copies the
 * caller's fields into the edits, and OK checks the input, asks the server whether the name is in
 * use and only then writes the fields back and closes. The two free functions hold the naming
 * rule, and the check relies on a name already trimmed by the first.
 */
#include "client/search/SetReport.h"
#include "client/widgets/KzFormUtils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

QString kzReportName(const QString &typed)
{
    return typed.trimmed();
}

// The "<>" in the second parameter name leaves out the template being edited, so saving it under
// its own name is no clash. The name is sent as given; callers pass it through kzReportName first.
bool kzReportNameTaken(const QString &typeId, const QString &reportId, const QString &name)
{
    KzDataSet found;
    found.setData(DM_DataAccessForm->GetData(
        QStringLiteral("ReportManagerForm_GetReport"),
        {QStringLiteral("ReportType_ID"), QStringLiteral("Report_ID<>"), QStringLiteral("Report_Name")},
        {typeId, reportId, name}));
    return found.RecordCount() > 0;
}

TSetReportForm::TSetReportForm(QWidget *AOwner) : TSetForm(AOwner)
{
    setObjectName(QStringLiteral("SetReportForm"));
    KzLabel1 = kzNamed(new TKzLabel(this), "KzLabel1");
    KzLabel2 = kzNamed(new TKzLabel(this), "KzLabel2");
    Label1 = kzNamed(new TKzLabel(this), "Label1");
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    KzEdit1 = kzNamed(new TKzEdit(this), "KzEdit1");
    // The limit counts blanks at the ends too, as they are trimmed only on OK.
    KzEdit1->setMaxLength(100);
    KzEdit1->setMinimumWidth(220);
    KzEdit2 = kzNamed(new TKzEdit(this), "KzEdit2");
    bn_OK = kzNamed(new TKzButton(this), "bn_OK");
    bn_OK->setDefault(true);
    bn_Cancel = kzNamed(new TKzButton(this), "bn_Cancel");

    auto *grid = new QGridLayout;
    grid->addWidget(KzLabel1, 0, 0);
    grid->addWidget(KzEdit1, 0, 1);
    grid->addWidget(KzLabel2, 1, 0);
    grid->addWidget(KzEdit2, 1, 1);
    grid->addWidget(Label1, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bn_OK);
    buttons->addWidget(bn_Cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
    kzConnectCommand(bn_OK, &QPushButton::clicked, this, [this] { bn_OKClick(); });
    connect(bn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it sets texts on the widgets made above.
    InitUI();
}

void TSetReportForm::InitUI()
{
    TSetForm::InitUI();
    setWindowTitle(kzUiText(QStringLiteral("SetReportForm_Caption")));
    KzLabel1->setText(kzUiText(QStringLiteral("SetReportForm_Label")));
    KzLabel2->setText(kzUiText(QStringLiteral("ReportManagerForm_RowCount")));
    Label1->setText(kzUiText(QStringLiteral("SetReportForm_Explain")));
    bn_OK->setText(kzUiText(QStringLiteral("SetReportForm_OK")));
    bn_Cancel->setText(kzUiText(QStringLiteral("SetReportForm_Cancel")));
}

void TSetReportForm::FormShow(QObject *Sender)
{
    TSetForm::FormShow(Sender);
    KzEdit1->setText(ReportName);
    KzEdit2->setText(RowCount);
}

// Refuses by throwing, before either field is written or accept() is called, so after an error the
// dialog stays open and the caller's values are unchanged.
void TSetReportForm::bn_OKClick()
{
    const QString name = kzReportName(KzEdit1->text());
    const QString rows = KzEdit2->text().trimmed();
    bool whole = false;
    // Only the success flag is used. "0" and " 25 " pass, while an empty text, "12.5" or a number
    // too large for an int fails and gives the same message as a missing name. RowCount then keeps
    // the trimmed text, not a converted number.
    rows.toInt(&whole);
    if (name.isEmpty() || !whole)
        throw KzError(kzUiText(QStringLiteral("SetReportForm_Empty")));
    if (kzReportNameTaken(ReportTypeID, ReportID, name))
        throw KzError(kzUiText(QStringLiteral("SetReportForm_Existed")));
    ReportName = name;
    RowCount = rows;
    accept();
}
