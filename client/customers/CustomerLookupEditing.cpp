// The lookup buttons of list-valued fields: the customer window's grids, its
// detail grids and the customer module's dialogs name a field by a key; the
// user picks a value for it or edits its value list, and the tree group of
// the field shows the new values.
#include "client/customers/CustomerManagerDM.h"

#include <QHash>

#include "client/core/DM_Client.h"
#include "client/core/KzDataSource.h"
#include "client/core/KzSystemOptions.h"
#include "client/customers/CustomerDialogParts.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "common/dataset/KzField.h"

namespace {

// Translates a lookup key into the field it edits. The field is not always the key without "BE_":
// "BE_Department" means Contact_Department and "BE_City" means Cust_City, while "BE_Project_State"
// means Project_State. Keys are compared with case, so a button or column must spell its key
// exactly as it is here.
const QHash<QString, QString> &lookupKeys()
{
    static const QHash<QString, QString> keys = [] {
        QHash<QString, QString> k;
        const auto add = [&k](const QString &key, const QString &field) { k.insert(key, field); };
        add(QStringLiteral("BE_Department"), QStringLiteral("Contact_Department"));
        add(QStringLiteral("BE_Func"), QStringLiteral("Contact_Func"));
        add(QStringLiteral("BE_Contact_Select1"), QStringLiteral("Contact_Select1"));
        add(QStringLiteral("BE_Contact_Select2"), QStringLiteral("Contact_Select2"));
        for (const char *name :
             {"Country", "Province", "City", "Rate", "Habit", "Type", "Source", "Trade", "Region", "Credit"})
            add(QLatin1String("BE_") + QLatin1String(name), QLatin1String("Cust_") + QLatin1String(name));
        // The numbered families run from 1 to the bound, both included: BE_Cust_Select1 to
        // BE_Cust_Select6 here, but only up to 4 for the activity and forecast fields.
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("BE_Cust_Select%1").arg(i), QStringLiteral("Cust_Select%1").arg(i));
        for (const char *name :
             {"Cust_Active_Name", "Cust_Active_Type", "Cust_Active_Location", "Cust_Active_Option", "Cust_Active_State",
              "Project_State", "Project_Phase", "Project_Source", "SalesForecast_Product"})
            add(QLatin1String("BE_") + QLatin1String(name), QLatin1String(name));
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("BE_Cust_Active_Select%1").arg(i), QStringLiteral("Cust_Active_Select%1").arg(i));
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("BE_Project_Select%1").arg(i), QStringLiteral("Project_Select%1").arg(i));
        for (int i = 1; i <= 4; ++i)
            add(QStringLiteral("BE_SalesForecast_Select%1").arg(i), QStringLiteral("SalesForecast_Select%1").arg(i));
        return k;
    }();
    return keys;
}

// False when the client form or its options are absent. A true answer therefore also means that
// DM_ClientForm is set, which openLookupEditor relies on when it calls the picker.
bool countryCityTouch()
{
    const TSystemOptions *options = DM_ClientForm ? DM_ClientForm->SystemOptions() : nullptr;
    return options && options->Country_City_Touch;
}

} // namespace

// An unknown key gives an empty name, which EditLookup takes as "no such field" and stops.
QString TCustomerManagerDMForm::lookupKeyField(const QString &LookupKey)
{
    return lookupKeys().value(LookupKey);
}

void TCustomerManagerDMForm::openLookupEditor(KzDataSet &DataSet, const QString &FieldName, QObject *Owner)
{
    KzField *field = DataSet.FindField(FieldName);
    if (!field)
        return;
    // With the option on, province and city are chosen through the picker that also gets the
    // country field. Other fields, and these two with the option off, go to the plain value list
    // below.
    if (countryCityTouch()) {
        KzField *country = DataSet.FindField(QStringLiteral("Cust_Country"));
        if (field->FieldName().compare(QLatin1String("Cust_Province"), Qt::CaseInsensitive) == 0) {
            // For a province no city takes part, so that argument is null; for a city the province
            // field goes along as well, so that the picker can set both.
            DM_ClientForm->SelectCountry_City(country, field, nullptr, Owner);
            return;
        }
        if (field->FieldName().compare(QLatin1String("Cust_City"), Qt::CaseInsensitive) == 0) {
            DM_ClientForm->SelectCountry_City(country, DataSet.FindField(QStringLiteral("Cust_Province")), field,
                                              Owner);
            return;
        }
    }
    kzOpenLookupList(field);
}

void TCustomerManagerDMForm::editLookupField(KzDataSet &DataSet, const QString &FieldName)
{
    if (!DataSet.FindField(FieldName))
        return;
    openLookupEditor(DataSet, FieldName, this);
    // A city chosen through the picker may have brought its province along.
    if (countryCityTouch() && FieldName.compare(QLatin1String("Cust_City"), Qt::CaseInsensitive) == 0)
        FillTreeNodeByFieldName(QStringLiteral("Cust_Province"));
    // Runs whether or not the user chose anything, since openLookupEditor does not report a
    // result.
    FillTreeNodeByFieldName(FieldName);
}

// Sender decides which dataset is edited: a bound button box through its data source, or a grid
// through its own dataset. Any other sender leaves the dataset null, and the call ends without
// effect.
void TCustomerManagerDMForm::EditLookup(QObject *Sender, const QString &LookupKey)
{
    if (!CustomerDataSet.Active())
        return;
    // The dataset to write to: a bound button box's, or the dataset of the
    // grid whose cell editor was pressed.
    KzDataSet *dataSet = nullptr;
    auto *box = qobject_cast<TKzDBButtonEdit *>(Sender);
    auto *grid = qobject_cast<TKzGrid *>(Sender);
    if (box) {
        if (box->isReadOnly() || !box->isEnabled())
            return;
        KzFieldBinding *binding = box->binding();
        dataSet = binding && binding->dataSource() ? binding->dataSource()->DataSet() : nullptr;
    } else if (grid) {
        dataSet = grid->dataSet();
    }
    if (!dataSet || !dataSet->Active())
        return;
    if (!ContactDataSet.Active() && !CustomerDataSet.IsEmpty())
        GetDetailData(ctsContact);

    // A box named "BE_..." is its own key and LookupKey is ignored: "BE_City" edits Cust_City
    // whatever was passed. A grid, or a box with another name, depends on LookupKey, with blanks
    // at its ends removed.
    const QString key =
        box && Sender->objectName().startsWith(QLatin1String("BE_")) ? Sender->objectName() : LookupKey.trimmed();
    const QString fieldName = lookupKeyField(key);
    if (fieldName.isEmpty() || !dataSet->FindField(fieldName))
        return;
    // A box was tested for read-only at the start. A grid can only be tested here, because the
    // column is known once the key has been turned into a field.
    if (grid) {
        const KzGridColumn *column = grid->columnByField(fieldName);
        if (!column || column->readOnly)
            return;
    }
    editLookupField(*dataSet, fieldName);
}
