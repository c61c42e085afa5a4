#pragma once

#include <QByteArray>
#include <QString>

#include "client/report/Report_Root.h"
#include "common/dataset/KzDataSet.h"

// The envelope print module: one envelope (or label) per customer row
// through a template of type EnvelopePrint, with the own company as the
// sender. Each Print and Design makes its own module for that call.
class TReport_EnvelopeForm : public TReport_RootForm
{
    Q_OBJECT
public:
    explicit TReport_EnvelopeForm(QObject *owner = nullptr);

    // The rows printed: a copy of the caller's, "CustomerDataSet" to the
    // report, its link "fr_CustomerDataSet".
    KzDataSet CustomerDataSet;

    // Rebuilds the field captions from the UI texts; KzError naming a field
    // of the table that the rows lack (Cust_Cycle may be missing).
    void InitVarint() override;

    // Prints the rows on the template `ReportID`: a row without contact gets
    // `Former` as its contact name; the variables Remark, CompanyName,
    // CompanyAddress, PostCode (from the first SelfInfo row) and ContactName
    // (the sender) are set where the template declares them. The preview, or
    // `pdfFile` when given. The caller's rows are not changed.
    static void Print(const KzDataSet &ACustomerDataSet, const KzDataSet &SelfInfoDataSet, const QString &ReportID,
                      const QString &Former, const QString &ContactName, const QString &pdfFile = QString());
    // Opens the designer on `ReportBody` with the customer search's fields
    // and no rows.
    static void Design(QByteArray &ReportBody);
};
