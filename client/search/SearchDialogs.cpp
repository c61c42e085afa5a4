/*
 * Answers a request to print envelopes by running the envelope dialog on a copy of the selected
 * rows. The request brings the search result, the row numbers and the report id; the callback
 * passed to run moves them into the dialog's own data set and Report_ID.
 */
#include "client/search/SearchDialogs.h"

#include <QDialog>
#include <QString>
#include <QVariantMap>

#include "client/kit/KzModuleDialogs.h"
#include "client/search/EnvelopePrint.h"
#include "client/search/SearchCenterDM.h"
#include "common/dataset/KzDataSet.h"

namespace {

// The selected rows, as the search result lists them.
void copySelectedRows(const KzEnvelopePrinting &printing, KzDataSet &into)
{
    const KzDataSet &from = printing.result;
    // The fields must exist before the rows, which are appended by field name.
    into.CreateDataSet(from.FieldDefs());
    for (int row : printing.rows) {
        QVariantMap values;
        for (int f = 0; f < from.FieldDefs().size(); ++f)
            values.insert(from.FieldDefs().at(f).name, from.valueAt(row, f));
        into.AppendUnlogged(values);
    }
    // Appending moves through the copy, so the dialog is given it at the first row.
    into.First();
}

} // namespace

void kzAddSearchDialogs(KzModuleDialogs &dialogs)
{
    dialogs.dialog<TEnvelopePrintForm>().answer<KzEnvelopePrinting>([](KzEnvelopePrinting &printing) {
        kzModuleDialogs().run(KzModuleDialogs::nameOf<TEnvelopePrintForm>(), nullptr, [&printing](QDialog &dialog) {
            auto &envelopes = static_cast<TEnvelopePrintForm &>(dialog);
            copySelectedRows(printing, envelopes.CustomerDataSet);
            envelopes.Report_ID = printing.reportID;
        });
    });
}
