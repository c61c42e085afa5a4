#pragma once

#include "client/widgets/KzControls.h"
#include "client/widgets/TSetForm.h"

// The name and rows per page of one report template. The caller fills the
// four fields before showing the dialog and reads ReportName and RowCount
// afterwards; OK checks the name against the other templates of the type.
class TSetReportForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetReportForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void FormShow(QObject *Sender) override;
    void bn_OKClick();

    // The template edited (empty for a new one): its own name is no clash.
    QString ReportID;
    QString ReportTypeID;
    // Trimmed on OK; Cancel leaves both as they were.
    QString ReportName;
    QString RowCount = QStringLiteral("0");

    TKzLabel *KzLabel1, *KzLabel2, *Label1;
    TKzEdit *KzEdit1, *KzEdit2;
    TKzButton *bn_OK, *bn_Cancel;
};

// A template name as stored and compared: without blanks at either end.
QString kzReportName(const QString &typed);
// True when another template of the type (not `reportId`) is named `name`.
bool kzReportNameTaken(const QString &typeId, const QString &reportId, const QString &name);
