// The quotation as a row of the document kinds' table test (DocumentKinds.h,
// the check every module's kinds run), offscreen on a local SQLite file and
// on the throwaway PostgreSQL: a customer's quotation opens new through the
// quotation face, takes two lines from the picker, saves under the number
// claimed at save with its lines and leaves the caller's list clean;
// reviewed through the quotation module's own review it opens again
// read-only and prints on the quotation report.
#include <gtest/gtest.h>

#include "DocumentKinds.h"
#include "SetQuoteFormFixture.h"
#include "client/pipeline/QuoteManagerDM.h"

namespace {

class QuoteDocumentKindTest : public SetQuoteFormFixture
{
protected:
    KzDocumentKindCase quoteKind()
    {
        return {.title = "Quotation",
                .table = "Quote",
                .idField = "Quote_ID",
                .numberField = "Quote_SerialNO",
                .reviewField = "Quote_Review",
                .lineTable = "Quote_Detail",
                .firstNumber = "BJ0001",
                .print = KzPrintDocument::Quote,
                .party = true,
                .loadList = [this](KzDataSet &,
                                   const QString &id) { loadList(id.isEmpty() ? QStringLiteral("none") : id); },
                .append =
                    [](KzDataSet &rows, const QString &id) {
                        rows.Append();
                        rows.FieldByName(QStringLiteral("Quote_ID")).setAsString(id);
                        rows.FieldByName(QStringLiteral("Quote_Type")).setAsInteger(qetCustomer);
                        rows.FieldByName(QStringLiteral("Quote_CustID")).setAsString(QStringLiteral("C1"));
                        rows.FieldByName(QStringLiteral("Quote_Customer")).setAsString(partyName(QStringLiteral("C1")));
                        rows.FieldByName(QStringLiteral("Quote_Date")).setValue(day());
                        rows.FieldByName(QStringLiteral("Quote_CreateDate")).setValue(day());
                        rows.FieldByName(QStringLiteral("Quote_UserName")).setAsString(QStringLiteral("admin"));
                        rows.FieldByName(QStringLiteral("Quote_Review")).setAsBoolean(false);
                    },
                .show =
                    [](KzDataSet &rows, bool isNew) {
                        KzQuoteEditorRequest request;
                        request.DataSet = &rows;
                        request.QuoteType = isNew ? QTNew : QTEdit;
                        request.Logname = QStringLiteral("quote");
                        KzQuoteContractFace::get().ShowQuoteEditor(request);
                    },
                .fillHead = [](KzDocumentEditor *editor) { fillHead(qobject_cast<TSetQuoteForm *>(editor)); },
                .review =
                    [](const QString &id) {
                        // Without a window the module lists the customers'
                        // quotations of every date.
                        TQuoteManagerDMForm *dm = TQuoteManagerDMForm::Instance();
                        dm->Ask = [](const QString &) { return true; };
                        dm->Search(KzQuoteFilter{});
                        ASSERT_TRUE(dm->QuoteDataSet().Locate(QStringLiteral("Quote_ID"), id));
                        dm->Review();
                    }};
    }
};

TEST_P(QuoteDocumentKindTest, ANewQuotationIsSavedWithItsLinesAndOnceReviewedOpensReadOnlyAndPrints)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    kzCheckDocumentKind(quoteKind(), {db(), *client, list, products, messages.errors});
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Roads, QuoteDocumentKindTest, QUOTE_EDIT_ROADS);
