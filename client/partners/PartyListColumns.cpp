#include "client/partners/PartyListColumns.h"

#include "client/kit/KzPartyTabColumnSets.h"
#include "client/partners/PartyManagerDM.h"

QList<KzColumnRow> kzPartyListColumns(const KzPartyNames &names, const KzPartyListShape &shape)
{
    const QString &prefix = names.FieldPrefix;
    // The list is browsed, not edited in place; what the batch update may
    // set is not read-only.
    const auto column = [&names](const QString &field, int width, KzGridEditor editor = KzGridEditor::Text) {
        return KzColumnRow{.field = field, .captionKey = names.CaptionPrefix + field, .editor = editor, .width = width};
    };
    const auto lookup = [&](const QString &stem, const QString &key) {
        KzColumnRow row = column(prefix + stem, 100, KzGridEditor::LookupButton);
        row.lookupKey = key;
        return row;
    };
    const auto readOnly = [&](const QString &field, int width) {
        KzColumnRow row = column(field, width);
        row.readOnly = true;
        return row;
    };
    QList<KzColumnRow> c;
    KzColumnRow key = readOnly(names.KeyField, 100);
    key.visible = false;
    c << key << column(prefix + QStringLiteral("SerialNO"), 110) << column(names.NameField, 220)
      << readOnly(QStringLiteral("Department"), 90) << readOnly(QStringLiteral("User_Name"), 90)
      << column(prefix + QStringLiteral("PostCode"), 80);
    for (const char *place : {"Country", "Province", "City"})
        c << lookup(QString::fromLatin1(place), QStringLiteral("BE_") + QString::fromLatin1(place));
    for (const char *date : {"RegTime", "NextTime", "LastTime"})
        c << column(prefix + QString::fromLatin1(date), 100, KzGridEditor::Date);
    c << column(prefix + QStringLiteral("Address"), 200) << column(prefix + QStringLiteral("HomePage"), 160);
    QStringList details{QStringLiteral("Rate"), QStringLiteral("Habit"), QStringLiteral("Type"),
                        QStringLiteral("Source"), QStringLiteral("Trade")};
    if (shape.WithRegion)
        details << QStringLiteral("Region");
    details << QStringLiteral("Credit");
    for (const QString &detail : details)
        c << lookup(detail, QStringLiteral("BE_") + detail);
    for (int i = 1; i <= 6; ++i)
        c << column(prefix + shape.Custom + QString::number(i), 100);
    for (int i = 1; i <= 6; ++i)
        c << lookup(QStringLiteral("Select%1").arg(i), shape.SelectKey + QString::number(i));
    for (int i = 1; i <= 3; ++i)
        c << column(prefix + shape.Date + QString::number(i), 100, KzGridEditor::Date);
    for (int i = 1; i <= 3; ++i)
        c << column(prefix + shape.Number + QString::number(i), 100);
    c << column(prefix + QStringLiteral("Memo"), 200, KzGridEditor::Memo);
    return c;
}

KzColumnRow kzPartyTabColumn(const char *field, const char *captionKey, int width, KzGridEditor editor)
{
    return {.field = QString::fromLatin1(field),
            .captionKey = QString::fromLatin1(captionKey),
            .editor = editor,
            .readOnly = true,
            .width = width};
}

namespace {

// The supplier and channel windows browse their tabs; editing goes through
// the tabs' dialogs.
QList<KzColumnRow> readOnlyRows(QList<KzColumnRow> rows)
{
    for (KzColumnRow &row : rows)
        row.readOnly = true;
    return rows;
}

} // namespace

const KzPartyTabColumns &kzPartyTabColumns()
{
    // clang-format off
    static const KzPartyTabColumns columns{
        .Contact = readOnlyRows(kzContactTabColumns()),
        .Active = readOnlyRows(kzActivityTabColumns()),
        .Document = readOnlyRows(kzDocumentTabColumns()),
        .Quote = {kzPartyTabColumn("Quote_SerialNO", "QuoteManagerForm_Quote_SerialNO", 120),
                  kzPartyTabColumn("Quote_Date", "QuoteManagerForm_Quote_Date", 120, KzGridEditor::Date),
                  kzPartyTabColumn("Quote_Money", "QuoteManagerForm_Quote_Money", 100, KzGridEditor::Money)},
        .Share = {kzPartyTabColumn("ShareUser_Name", "CustomerForm_ShareUser_Name", 160)},
        .ProvideMove = readOnlyRows(kzMoveTabColumns(QStringLiteral("Provide_Move_Date"),
                                                     QStringLiteral("Provide_Move_Reason"))),
        .ChannelMove = readOnlyRows(kzMoveTabColumns(QStringLiteral("Channel_Move_Date"),
                                                     QStringLiteral("Channel_Move_Reason"))),
    };
    // clang-format on
    return columns;
}
