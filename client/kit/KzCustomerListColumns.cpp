/*
 * Builds the column rows of the customer list as plain data, without touching a grid. Small
 * lambdas layer the variations on one base: `column` sets field, caption key and editor, and the
 * others add a read-only flag or a lookup key. Numbered custom fields come from loops, so their
 * names must keep the pattern of prefix and number. The order of appending is the order of the
 * returned list.
 */
#include "client/kit/KzCustomerListColumns.h"

// The three place fields lose their "Cust_": Cust_City gives "CustomerForm_City", while Cust_Name
// gives "CustomerForm_Cust_Name".
QString kzCustomerFieldCaptionKey(const QString &field)
{
    if (field == QLatin1String("Cust_Country"))
        return QStringLiteral("CustomerForm_Country");
    if (field == QLatin1String("Cust_Province"))
        return QStringLiteral("CustomerForm_Province");
    if (field == QLatin1String("Cust_City"))
        return QStringLiteral("CustomerForm_City");
    return QStringLiteral("CustomerForm_") + field;
}

QList<KzColumnRow> kzCustomerListColumns()
{
    using E = KzGridEditor;
    const auto column = [](const QString &field, E editor = E::Text) {
        KzColumnRow c;
        c.field = field;
        c.captionKey = kzCustomerFieldCaptionKey(field);
        c.editor = editor;
        return c;
    };
    const auto text = [&](const char *f) { return column(QString::fromLatin1(f)); };
    const auto readOnly = [&](const char *f) {
        KzColumnRow c = text(f);
        c.readOnly = true;
        return c;
    };
    const auto lookup = [&](const QString &f, const QString &key) {
        KzColumnRow c = column(f, E::LookupButton);
        c.lookupKey = key;
        return c;
    };
    const auto named = [&](const char *f, const char *key) {
        return lookup(QString::fromLatin1(f), QString::fromLatin1(key));
    };
    const auto date = [&](const char *f) { return column(QString::fromLatin1(f), E::Date); };
    const auto memo = [&](const char *f) { return column(QString::fromLatin1(f), E::Memo); };

    QList<KzColumnRow> c;
    // Hidden, but kept in the list so that the grid has a column for the customer's key.
    KzColumnRow id = readOnly("Cust_ID");
    id.visible = false;
    KzColumnRow integral = readOnly("Cust_Integral");
    integral.displayFormat = QStringLiteral("0.00;-,0.00");
    c << id << text("Cust_SerialNO") << text("Cust_Name") << readOnly("Department") << readOnly("User_Name")
      << text("Cust_PostCode") << named("Cust_Country", "BE_Country") << named("Cust_Province", "BE_Province")
      << named("Cust_City", "BE_City") << date("Cust_RegTime") << date("Cust_NextTime") << date("Cust_LastTime")
      << text("Cust_Address") << text("Cust_HomePage") << integral << named("Cust_Rate", "BE_Rate")
      << named("Cust_Habit", "BE_Habit") << named("Cust_Type", "BE_Type") << named("Cust_Source", "BE_Source")
      << named("Cust_Trade", "BE_Trade") << named("Cust_Region", "BE_Region") << named("Cust_Credit", "BE_Credit")
      << text("Cust_Back") << text("Cust_Back_Open") << text("Cust_TaxName") << text("Cust_TaxNo")
      << text("Cust_TaxBack") << text("Cust_TaxOpen") << text("Cust_TaxAddress") << text("Cust_TaxPhone");
    for (int i = 1; i <= 24; ++i)
        c << column(QStringLiteral("Cust_Demand%1").arg(i), E::Check);
    for (int i = 1; i <= 6; ++i)
        c << column(QStringLiteral("Cust_TextCustom%1").arg(i));
    // The lookup key keeps the whole field name here: Cust_Select3 goes with "BE_Cust_Select3",
    // unlike Cust_Rate above, which goes with "BE_Rate".
    for (int i = 1; i <= 6; ++i)
        c << lookup(QStringLiteral("Cust_Select%1").arg(i), QStringLiteral("BE_Cust_Select%1").arg(i));
    for (int i = 1; i <= 3; ++i)
        c << column(QStringLiteral("Cust_DateCustom%1").arg(i), E::Date);
    // These keep the default text editor, though the fields are named as numbers.
    for (int i = 1; i <= 3; ++i)
        c << column(QStringLiteral("Cust_NumberCustom%1").arg(i));
    // With these four the list comes to 76 rows, 42 of them from the loops.
    c << memo("Cust_Memo") << memo("Cust_MemoCustom1") << memo("Cust_MemoCustom2") << readOnly("Cust_Class");
    return c;
}
