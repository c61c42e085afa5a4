// The lookup buttons of the project dialogs and grids, and the contact names
// the activity grids offer.
#include "client/pipeline/ProjectManagerDM.h"

#include <QHash>

#include "client/core/DM_DataAccess.h"
#include "client/core/KzDataSource.h"
#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/LookupForm.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

namespace {

// Lookup key -> (field, detail dataset or null for the sender's dataset).
using DM = TProjectManagerDMForm;
struct KeyRow
{
    QString field;
    // A pointer to a member, not to a dataset: the table is built once and shared, and each module
    // applies it to its own datasets.
    KzDataSet DM::*dataSet = nullptr;
};

// Builds the table on first use and returns the same one afterwards. Keys are matched exactly, so
// a button's name or a column's key must be spelt as composed here.
const QHash<QString, KeyRow> &lookupKeys()
{
    static const QHash<QString, KeyRow> keys = [] {
        QHash<QString, KeyRow> k;
        // The suffix becomes part of the key but not of the field. "Project_Contact_Duty" with
        // "_Chance" is found under "BE_Project_Contact_Duty_Chance" and still names the field
        // "Project_Contact_Duty".
        const auto add = [&k](const QString &field, KzDataSet DM::*dataSet, const QString &suffix = QString()) {
            k.insert(QStringLiteral("BE_") + field + suffix, {field, dataSet});
        };
        for (const char *f : {"Project_State", "Project_Phase", "Project_Source"})
            add(QLatin1String(f), nullptr);
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("Project_Select%1").arg(i), nullptr);
        // The contact and member keys end in "_Chance" in every kind.
        for (const char *f : {"Project_Contact_Duty", "Project_Contact_Role", "Project_Contact_State"})
            add(QLatin1String(f), &DM::Project_ContactDataSet, QStringLiteral("_Chance"));
        for (const char *f :
             {"Project_Member_Type", "Project_Member_Duty", "Project_Member_Role", "Project_Member_State"})
            add(QLatin1String(f), &DM::Project_MemberDataSet, QStringLiteral("_Chance"));
        for (const char *f : {"Cust_Active_Type", "Cust_Active_Location", "Cust_Active_Option", "Cust_Active_State",
                              "Cust_Active_Name"})
            add(QLatin1String(f), &DM::Project_ActiveDataSet);
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("Cust_Active_Select%1").arg(i), &DM::Project_ActiveDataSet);
        for (const char *f : {"Project_Task_State", "Project_Task_Rate"})
            add(QLatin1String(f), &DM::Project_TaskDataSet);
        add(QStringLiteral("SalesForecast_Product"), &DM::SalesForecastDataSet);
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("SalesForecast_Select%1").arg(i), &DM::SalesForecastDataSet);
        for (const char *f : {"Project_Competitor_Rate", "Project_Competitor_State", "Project_Competitor_Product",
                              "Project_Competitor_Inferior", "Project_Competitor_Pred"})
            add(QLatin1String(f), &DM::Project_CompetitorDataSet);
        return k;
    }();
    return keys;
}

} // namespace

// Turns a key into a field name and, for details, this module's dataset. An unknown key gives an
// empty field name, which EditLookup takes as nothing to open.
TProjectManagerDMForm::LookupTarget TProjectManagerDMForm::lookupTarget(const QString &LookupKey)
{
    const auto it = lookupKeys().constFind(LookupKey);
    if (it == lookupKeys().constEnd())
        return {};
    return {it->field, it->dataSet ? &(this->*(it->dataSet)) : nullptr};
}

// The handler holds a plain pointer to this module, so a dialog must not call it after the module
// is gone.
KzEditLookupHandler TProjectManagerDMForm::editLookupHandler()
{
    return [this](QObject *Sender, const QString &LookupKey) { EditLookup(Sender, LookupKey); };
}

// Opens the value list for the field behind a pressed button. It finds the key, then the dataset,
// then the field, and returns quietly when one of them is missing, closed or read-only.
void TProjectManagerDMForm::EditLookup(QObject *Sender, const QString &LookupKey)
{
    // A sender whose own name starts with "BE_" decides the key and the passed one is ignored. A
    // grid named "KzGrid1" does not, so there the column's key is used, trimmed.
    const QString key =
        Sender && Sender->objectName().startsWith(QLatin1String("BE_")) ? Sender->objectName() : LookupKey.trimmed();
    // The sender's dataset: a bound button box's, or the dataset of the grid
    // whose cell editor was pressed.
    KzDataSet *senderDataSet = nullptr;
    auto *box = qobject_cast<TKzButtonEdit *>(Sender);
    auto *grid = qobject_cast<TKzGrid *>(Sender);
    if (box) {
        if (box->isReadOnly() || !box->isEnabled())
            return;
        auto *aware = dynamic_cast<KzDataAware *>(box);
        KzFieldBinding *binding = aware ? aware->binding() : nullptr;
        senderDataSet = binding && binding->dataSource() ? binding->dataSource()->DataSet() : nullptr;
    } else if (grid) {
        senderDataSet = grid->dataSet();
    }
    const LookupTarget target = lookupTarget(key);
    if (target.fieldName.isEmpty())
        return;
    // The dataset named in the table wins over the sender's. Only the project's own fields,
    // entered with null, depend on where the button sits.
    KzDataSet *dataSet = target.dataSet ? target.dataSet : senderDataSet;
    if (!dataSet || !dataSet->Active())
        return;
    KzField *field = dataSet->FindField(target.fieldName);
    if (!field)
        return;
    // Rights are applied to grids by making columns read-only, so the column has to be asked here;
    // otherwise the list could change a value that typing cannot.
    if (grid) {
        const KzGridColumn *column = grid->columnByField(target.fieldName);
        if (column && column->readOnly)
            return;
    }
    OpenLookupList(field);
}

// Shows the value list for a field, or hands the field to LookupListOpener if one is set. It makes
// no read-only check of its own; EditLookup does that first, while the window's batch edit comes
// here directly.
void TProjectManagerDMForm::OpenLookupList(KzField *field)
{
    if (LookupListOpener) {
        LookupListOpener(field);
        return;
    }
    kzRunPreparedDialog<TLookupForm>(nullptr, [field](TLookupForm &form) {
        form.setLookupFieldName(field->FieldName());
        form.setLookupField(field);
    });
}

// Fetches the contacts of the current project's customer anew on each call. The reference is to a
// shared dataset whose rows the next call replaces, so use them at once.
KzDataSet &TProjectManagerDMForm::ContactList()
{
    ContactDataSet.Close();
    ContactDataSet.setData(DM_DataAccessForm->GetData(QStringLiteral("ProjectManagerDM_GetContactList"),
                                                      {QStringLiteral("Cust_ID")},
                                                      {kzFieldText(ProjectDataSet, QStringLiteral("Cust_ID"))}));
    return ContactDataSet;
}
