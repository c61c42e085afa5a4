// The lookup buttons of a party's fields: the key of the button names the
// field ("BE_Country" the party's country), the field's Lookup list offers
// the values.
#include <memory>

#include "client/core/KzDataSource.h"
#include "client/partners/PartyManagerDM.h"
#include "client/widgets/KzControls.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridColumn.h"
#include "client/widgets/LookupForm.h"
#include "client/widgets/TRootForm.h"
#include "common/dataset/KzField.h"

// Turns a button's key into the field it writes, or into an empty string, on which EditLookup does
// nothing. With the prefix Provide_, BE_Country gives Provide_Country. Region stands outside the
// list of plain stems because it depends on the party kind.
QString TPartyManagerDMForm::LookupKeyField(const QString &key) const
{
    // The six selects have to stay at the end, from index 9, because the channel branch takes them
    // by position.
    static const QStringList plain = {QStringLiteral("Country"), QStringLiteral("Province"), QStringLiteral("City"),
                                      QStringLiteral("Rate"),    QStringLiteral("Habit"),    QStringLiteral("Type"),
                                      QStringLiteral("Source"),  QStringLiteral("Trade"),    QStringLiteral("Credit"),
                                      QStringLiteral("Select1"), QStringLiteral("Select2"),  QStringLiteral("Select3"),
                                      QStringLiteral("Select4"), QStringLiteral("Select5"),  QStringLiteral("Select6")};
    if (!key.startsWith(QLatin1String("BE_")))
        return QString();
    QString suffix = key.mid(3);
    // The channel list's select columns carry the customers' keys.
    if (m_names.Kind == KzPartyKind::Channel && suffix.startsWith(QLatin1String("Cust_Select"))) {
        // Cutting the five characters of Cust_ turns Cust_Select3 into Select3. The check against
        // the selects alone rejects a key such as Cust_Select7.
        suffix = suffix.mid(5);
        if (!plain.mid(9).contains(suffix))
            return QString();
        return m_names.FieldPrefix + suffix;
    }
    if (plain.contains(suffix))
        return m_names.FieldPrefix + suffix;
    // A channel's region is the name of its region row, computed from
    // Channel_RegionID: a value written into it would never be saved (the
    // window's move dialog files a channel under a region).
    if (suffix == QLatin1String("Region") && m_names.Kind != KzPartyKind::Channel)
        return m_names.FieldPrefix + suffix;
    return QString();
}

// The three place fields use the same lists whatever the party kind; another field has a list
// under its own name, as Provide_Rate does.
QString TPartyManagerDMForm::LookupListOf(const QString &field) const
{
    const QString &prefix = m_names.FieldPrefix;
    if (field == prefix + QStringLiteral("Country"))
        return QStringLiteral("Cust_Country");
    if (field == prefix + QStringLiteral("Province"))
        return QStringLiteral("Cust_Province");
    if (field == prefix + QStringLiteral("City"))
        return QStringLiteral("Cust_City");
    return field;
}

// Serves two kinds of sender: a button editor finds its dataset through its binding, a grid has it
// directly. With another sender dataSet stays null and the check for an open, filled dataset ends
// the call.
void TPartyManagerDMForm::EditLookup(QObject *Sender, const QString &LookupKey)
{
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
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    // An editor's object name wins over the key passed in if it starts with BE_; a grid depends on
    // the passed key.
    const QString key =
        box && Sender->objectName().startsWith(QLatin1String("BE_")) ? Sender->objectName() : LookupKey.trimmed();
    const QString fieldName = LookupKeyField(key);
    KzField *field = fieldName.isEmpty() ? nullptr : dataSet->FindField(fieldName);
    if (!field)
        return;
    // For a grid the read-only state belongs to the column, so it can be tested only once the
    // field is known.
    if (grid) {
        const KzGridColumn *column = grid->columnByField(fieldName);
        if (!column || column->readOnly)
            return;
    }
    LookupValue(*field, fieldName);
}

void TPartyManagerDMForm::LookupValue(KzField &target, const QString &fieldName)
{
    // A handler set here replaces the form altogether and receives the list name already mapped by
    // LookupListOf.
    if (LookupDialog) {
        LookupDialog(target, LookupListOf(fieldName));
        return;
    }
    std::unique_ptr<TLookupForm> form(CreateForm<TLookupForm>());
    form->setLookupFieldName(LookupListOf(fieldName));
    // The form gets the address of the field, so the target must outlive exec, which returns only
    // when the form is closed.
    form->setLookupField(&target);
    form->exec();
}
