/*
 * Defines the supplier's edit dialog as data for the shared party dialog: one table of names and
 * one list of fields go to the TPartyEditForm constructor. What remains here is the numbering,
 * which depends on a system option and on the next number of the supplier series.
 * kzShowProvideEditor runs the dialog on a list whose current row is already being appended or
 * edited, and binds the list only for the time the dialog is open.
 */
#include "client/partners/ProvideEdit.h"

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/widgets/TRootForm.h"

namespace {

// Built on the first call and kept, so the returned reference stays valid for the program's run.
// Designated initializers must follow the declaration order of KzPartyEditNames, so new entries
// cannot be put just anywhere.
const KzPartyEditNames &provideNames()
{
    static const KzPartyEditNames names{
        .ObjectName = QStringLiteral("ProvideEditForm"),
        .CaptionKey = QStringLiteral("ProvideEditForm_Caption"),
        .Table = QStringLiteral("Provide"),
        .KeyField = QStringLiteral("Provide_ID"),
        .NameField = QStringLiteral("Provide_Name"),
        .SerialField = QStringLiteral("Provide_SerialNO"),
        .SerialKind = QStringLiteral("ProvideNO"),
        .FieldCaptionPrefix = QStringLiteral("ProvideManagerForm_"),
        .OkKey = QStringLiteral("ProvideManagerForm_OK"),
        .CancelKey = QStringLiteral("ProvideManagerForm_Cancel"),
        .Pages = {{QStringLiteral("TabMainBase"), QStringLiteral("ProvideEditForm_TabMain"),
                   QStringLiteral("rcProvideBase")},
                  {QStringLiteral("TabMainDetail"), QStringLiteral("ProvideEditForm_TabDetail"),
                   QStringLiteral("rcProvideDetail")},
                  {QStringLiteral("TabMainCustom"), QStringLiteral("ProvideEditForm_TabCustom"),
                   QStringLiteral("rcProvideCustom")}},
        .ExistedQuery = QStringLiteral("ProvideManager_ProvideExisted"),
        .EmptyNameKey = QStringLiteral("ProvideEdit_EmptyProvideName"),
        .NameExistsKey = QStringLiteral("ProvideEdit_ProvideIsExisted"),
        .SerialExistsKey = QStringLiteral("ProvideEdit_SerialNOIsExisted"),
    };
    return names;
}

// Lists 37 fields; the first value of each is the page, counted from 0 in the order of Pages
// above: 11 on the base page, 8 on the detail page and 18 on the custom page.
QList<KzPartyEditField> provideFields()
{
    using F = KzPartyEditField;
    // Only country, province and city name a list of their own, and these carry the Cust_ prefix
    // instead of Provide_. The other lookups rely on the default argument.
    const auto f = [](int page, const char *field, F::Kind kind, const char *list = "") {
        return F{page, QString::fromLatin1(field), kind, QString::fromLatin1(list)};
    };
    QList<F> fields = {
        f(0, "Provide_SerialNO", F::Text),
        f(0, "Provide_Name", F::Text),
        f(0, "Provide_PostCode", F::Text),
        f(0, "Provide_Country", F::Lookup, "Cust_Country"),
        f(0, "Provide_Province", F::Lookup, "Cust_Province"),
        f(0, "Provide_City", F::Lookup, "Cust_City"),
        f(0, "Provide_RegTime", F::Date),
        f(0, "Provide_NextTime", F::Date),
        f(0, "Provide_LastTime", F::Date),
        f(0, "Provide_Address", F::Text),
        f(0, "Provide_HomePage", F::HomePage),
    };
    for (const char *field : {"Provide_Rate", "Provide_Habit", "Provide_Type", "Provide_Source", "Provide_Trade",
                              "Provide_Region", "Provide_Credit"})
        fields << f(1, field, F::Lookup);
    fields << f(1, "Provide_Memo", F::Memo);
    // The counter completes the field name, so this gives Provide_TextCustom1 to
    // Provide_TextCustom6. The limits of these four loops must agree with the numbered columns of
    // the supplier list.
    for (int i = 1; i <= 6; ++i)
        fields << F{2, QStringLiteral("Provide_TextCustom%1").arg(i), F::Text};
    for (int i = 1; i <= 6; ++i)
        fields << F{2, QStringLiteral("Provide_Select%1").arg(i), F::Lookup};
    for (int i = 1; i <= 3; ++i)
        fields << F{2, QStringLiteral("Provide_NumberCustom%1").arg(i), F::Number};
    for (int i = 1; i <= 3; ++i)
        fields << F{2, QStringLiteral("Provide_DateCustom%1").arg(i), F::Date};
    return fields;
}

} // namespace

TProvideEditForm::TProvideEditForm(QWidget *AOwner) : TPartyEditForm(provideNames(), provideFields(), AOwner)
{
}

// Missing system options count as no automatic numbering.
bool TProvideEditForm::AutoNumber() const
{
    const TSystemOptions *options = DM_ClientForm->SystemOptions();
    return options && options->AutoCreateProvide_SerialNO;
}

// The series name is the same as SerialKind in provideNames; the two have to change together.
QString TProvideEditForm::GetMaxSerialNO()
{
    return DM_ClientForm->GetNextSerialNO(QStringLiteral("ProvideNO"));
}

void kzShowProvideEditor(KzDataSet &ProvideDataSet)
{
    TProvideEditForm *form = CreateForm<TProvideEditForm>();
    form->DataSource1->setDataSet(&ProvideDataSet);
    form->exec();
    // deleteLater only destroys the form once the event loop gets to it, so the list is detached
    // here and the closed dialog no longer follows its rows.
    form->DataSource1->setDataSet(nullptr);
    form->deleteLater();
}
