/*
 * Prints and designs envelopes from customer and contact rows. Print and Design each build a local
 * form, load its CustomerDataSet and only then start the inherited preview, preparation or
 * designer. The constructor ties that data set to the report under two names, and InitVarint gives
 * its fields their captions. Company details travel separately, as report variables filled in by a
 * callback.
 */
#include "client/report/Report_Envelope.h"

#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/core/KzUiText.h"
#include "client/core/KzWhereParams.h"
#include "client/report/KzReport.h"
#include "client/report/KzReportPainter.h"
#include "common/types/KzError.h"
#include "common/types/KzVariant.h"
#include "common/util/KzUtils.h"

namespace {

const QString kDataSet = QStringLiteral("CustomerDataSet");
const QString kLink = QStringLiteral("fr_CustomerDataSet");

// The captioned fields and their UI-text keys, then the hidden ones.
QList<QPair<QString, QString>> captionedFields()
{
    // Pairs of field name and UI-text key, the key usually being a form prefix and the field name:
    // Cust_Name goes with CustomerForm_Cust_Name.
    QList<QPair<QString, QString>> out;
    for (const char *f : {"Contact_Name", "Contact_Sex", "Contact_Birthday", "Contact_Department", "Contact_Func",
                          "Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome", "Contact_Mail",
                          "Contact_QQ", "Contact_MSN", "Contact_ICQ", "Contact_TextCustom1", "Contact_TextCustom2",
                          "Contact_DateCustom1", "Contact_DateCustom2", "Contact_Select1", "Contact_Select2"})
        out.append({QString::fromLatin1(f), QStringLiteral("ContactForm_") + QLatin1String(f)});
    QStringList customer{"Cust_SerialNO", "Cust_Name",      "Cust_PostCode",   "Cust_Address",  "Cust_HomePage",
                         "Cust_NextTime", "Cust_LastTime",  "Cust_RegTime",    "Cust_Rate",     "Cust_Habit",
                         "Cust_Type",     "Cust_Source",    "Cust_Trade",      "Cust_Region",   "Cust_Credit",
                         "Cust_Back",     "Cust_Back_Open", "Cust_TaxName",    "Cust_TaxNo",    "Cust_TaxBack",
                         "Cust_TaxOpen",  "Cust_TaxPhone",  "Cust_TaxAddress", "Cust_Integral", "Cust_Memo"};
    // Appends a stem with numbers from 1: "Cust_Select" and 6 give Cust_Select1 to Cust_Select6.
    const auto numbered = [&customer](const char *stem, int count) {
        for (int i = 1; i <= count; ++i)
            customer << QString::fromLatin1(stem) + QString::number(i);
    };
    numbered("Cust_TextCustom", 6);
    numbered("Cust_Select", 6);
    numbered("Cust_DateCustom", 3);
    numbered("Cust_NumberCustom", 3);
    numbered("Cust_Demand", 24);
    numbered("Cust_MemoCustom", 2);
    for (const QString &f : customer)
        out.append({f, QStringLiteral("CustomerForm_") + f});
    // These keys leave out the Cust_ of the field name: Cust_City goes with CustomerForm_City.
    for (const char *place : {"Country", "Province", "City"})
        out.append(
            {QStringLiteral("Cust_") + QLatin1String(place), QStringLiteral("CustomerForm_") + QLatin1String(place)});
    out.append({QStringLiteral("User_Name"), QStringLiteral("CustomerForm_User_Name")});
    return out;
}

} // namespace

TReport_EnvelopeForm::TReport_EnvelopeForm(QObject *owner) : TReport_RootForm(owner)
{
    ReportFile = GetTempDir() + QStringLiteral("Envelope.frf");
    // The report is given the member's address before there is data; Print and Design fill the
    // same object afterwards.
    frReport1->addDataSet(kDataSet, &CustomerDataSet, kLink);
}

void TReport_EnvelopeForm::InitVarint()
{
    TReport_RootForm::InitVarint();
    KzReportDictionary &d = frReport1->FieldAliases;
    // Clearing first keeps aliases from an earlier run, or from the base class call, out of the
    // dictionary.
    d.clear();
    const QString caption = kzUiText(QStringLiteral("ReportForm_Envelope"));
    d.setAlias(kDataSet, caption);
    d.setAlias(kLink, caption);
    // Refuses a field that the data set lacks, so CustomerDataSet must have its columns before
    // InitVarint runs.
    const auto field = [this](const QString &name) {
        if (CustomerDataSet.fieldIndex(name) < 0)
            throw KzError(kzUiText(QStringLiteral("KzReport_UnknownName")).arg(kDataSet + u'.' + name));
        return kDataSet + u'.' + name;
    };
    for (const auto &[name, key] : captionedFields())
        d.setAlias(field(name), kzUiText(key));
    // The heading in front tells the contact's address and memo from the customer's Cust_Address
    // and Cust_Memo.
    const QString contactHeading = kzUiText(QStringLiteral("CustomerManagerForm_TabDetailContact"));
    d.setAlias(field(QStringLiteral("Contact_Address")),
               contactHeading + kzUiText(QStringLiteral("ContactForm_Contact_Address")));
    d.setAlias(field(QStringLiteral("Contact_Memo")),
               contactHeading + kzUiText(QStringLiteral("ContactForm_Contact_Memo")));
    // Hidden by an empty alias, yet these fields must exist too, since they pass through field().
    for (const char *hidden : {"Contact_ID", "Contact_IsMain", "User_ID", "Cust_ID"})
        d.setAlias(field(QString::fromLatin1(hidden)), QString());
    // Cust_Cycle may be missing, so it is looked up here instead of through field(), which would
    // throw.
    if (CustomerDataSet.fieldIndex(QStringLiteral("Cust_Cycle")) >= 0)
        d.setAlias(kDataSet + QStringLiteral(".Cust_Cycle"), QString());
}

void TReport_EnvelopeForm::Print(const KzDataSet &ACustomerDataSet, const KzDataSet &SelfInfoDataSet,
                                 const QString &ReportID, const QString &Former, const QString &ContactName,
                                 const QString &pdfFile)
{
    TReport_EnvelopeForm module;
    CloneDataSet(module.CustomerDataSet, ACustomerDataSet, QStringLiteral("Cust_ID"));
    KzDataSet &rows = module.CustomerDataSet;
    const int contact = rows.fieldIndex(QStringLiteral("Contact_Name"));
    // RecNo counts from 1 and valueAt from 0, hence the minus one. Former replaces a null or empty
    // contact name in the current row, so the loop has to move the cursor itself.
    if (contact >= 0)
        for (rows.First(); !rows.Eof(); rows.Next())
            if (kzIsNull(rows.valueAt(rows.RecNo() - 1, contact))
                || rows.valueAt(rows.RecNo() - 1, contact).toString().isEmpty())
                rows.ModifyUnlogged({{QStringLiteral("Contact_Name"), Former}});
    rows.First();
    // Values, never expressions: a quote in the company's name prints as such.
    const auto self = [&SelfInfoDataSet](const char *name) {
        // A missing column or an empty data set gives an empty text, not an error.
        const int f = SelfInfoDataSet.fieldIndex(QString::fromLatin1(name));
        return f < 0 || SelfInfoDataSet.RecordCount() == 0 ? QString() : SelfInfoDataSet.valueAt(0, f).toString();
    };
    const QList<QPair<QString, QString>> variables{
        {QStringLiteral("Remark"), kzUiText(QStringLiteral("EnvelopePrintForm_Remark"))},
        {QStringLiteral("CompanyName"), self("SelfInfo_Name")},
        {QStringLiteral("CompanyAddress"), self("SelfInfo_Address")},
        {QStringLiteral("ContactName"), ContactName},
        {QStringLiteral("PostCode"), self("SelfInfo_PostCode")},
    };
    // Sets only the variables that the report has. It refers to locals of this call, so it must
    // not be kept after Print returns.
    const auto fill = [&module, &variables] {
        for (const auto &[name, value] : variables)
            if (module.frReport1->hasVariable(name))
                module.frReport1->setVariable(name, value);
    };
    if (pdfFile.isEmpty()) {
        module.Preview(ReportID, rows, fill);
        return;
    }
    module.PrepareFromTemplate(ReportID, rows, fill);
    kzWriteReportPdf(module.frReport1->prepared(), pdfFile, kzUiText(QStringLiteral("ReportForm_Envelope")));
}

void TReport_EnvelopeForm::Design(QByteArray &ReportBody)
{
    // InitVarint needs the columns even when nothing is printed, hence a real query. The seven
    // names and seven values match by position: the two keys first, then five nulls.
    TReport_EnvelopeForm module;
    // two fresh keys: no user or group has them, so the fields come and no row
    module.CustomerDataSet.setData(DM_DataAccessForm->GetData(
        QStringLiteral("SearchCenterDM_SearchResult"), {}, {},
        QStringLiteral("&User_ID,&Right_Module_ID,&CustomerWhere,&ActiveWhere,&ForecastWhere,&OrderWhere,"
                       "&ContractWhere"),
        {kzQuotedLiteral(NewGUIDText()), kzQuotedLiteral(NewGUIDText()), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant()}));
    module.DesignReport(ReportBody);
}
