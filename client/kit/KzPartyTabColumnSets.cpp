/*
 * Builds the column lists for the contact, activity, document and move tabs as plain values, with
 * no grid or data set touched. Small helpers fill a row from a field name and a caption key, and
 * each public function strings such rows together in display order. The first column of each list
 * carries a count in its footer. Each call returns a fresh list, so a caller may change its copy
 * freely.
 */
#include "client/kit/KzPartyTabColumnSets.h"

namespace {

using Col = KzColumnRow;

Col col(const QString &field, const QString &key, KzGridEditor editor = KzGridEditor::Text, int width = 0)
{
    return {.field = field, .captionKey = key, .editor = editor, .width = width};
}

Col lookup(const QString &field, const QString &key)
{
    // The lookup key is derived from the field name: Contact_Department gives
    // BE_Contact_Department. Renaming a field therefore changes its lookup key too.
    Col c = col(field, key, KzGridEditor::LookupButton);
    c.lookupKey = QStringLiteral("BE_") + field;
    return c;
}

Col counted(Col c)
{
    // Works on its own copy, so it can wrap any column expression inside a list.
    c.footer = KzSummaryKind::Count;
    return c;
}

} // namespace

QList<KzColumnRow> kzContactTabColumns()
{
    // The caption key follows from the field: Contact_Sex gives ContactForm_Contact_Sex.
    const auto key = [](const char *f) { return QStringLiteral("ContactForm_") + QString::fromLatin1(f); };
    const auto own = [&](const char *f, KzGridEditor editor = KzGridEditor::Text) {
        return col(QString::fromLatin1(f), key(f), editor);
    };
    const auto pickFrom = [&](const char *f) { return lookup(QString::fromLatin1(f), key(f)); };
    QList<Col> cols;
    // Built apart from the chain below because its kind must be set before it is copied into the
    // list.
    Col sex = own("Contact_Sex", KzGridEditor::PickList);
    sex.kind = KzColumnKind::Sex;
    cols << counted(own("Contact_Name")) << sex << own("Contact_Birthday", KzGridEditor::Date)
         << pickFrom("Contact_Department") << pickFrom("Contact_Func");
    // The seven phone and message channels take the pop-up; the mail address
    // is one line.
    for (const char *channel : {"Contact_PhoneWork", "Contact_Fax", "Contact_Mobile", "Contact_PhoneHome",
                                "Contact_Mail", "Contact_QQ", "Contact_MSN", "Contact_ICQ"}) {
        Col c = own(channel);
        // qstrcmp returns 0 for equal strings, so this branch takes every channel but
        // Contact_Mail, which keeps the Text editor and gets no length limit here.
        if (qstrcmp(channel, "Contact_Mail") != 0) {
            c.editor = KzGridEditor::Memo;
            c.maxLength = 50;
        }
        cols << c;
    }
    cols << own("Contact_IsMain", KzGridEditor::Check) << own("Contact_Address") << own("Contact_TextCustom1")
         << own("Contact_TextCustom2") << own("Contact_DateCustom1", KzGridEditor::Date)
         << own("Contact_DateCustom2", KzGridEditor::Date) << pickFrom("Contact_Select1") << pickFrom("Contact_Select2")
         << own("Contact_Memo", KzGridEditor::Memo);
    return cols;
}

QList<KzColumnRow> kzActivityTabColumns()
{
    // Same scheme as for contacts but with another prefix: Cust_Active_End gives
    // CustomerForm_Cust_Active_End.
    const auto key = [](const QString &f) { return QStringLiteral("CustomerForm_") + f; };
    const auto own = [&](const QString &f, KzGridEditor editor = KzGridEditor::Text, int width = 0) {
        return col(f, key(f), editor, width);
    };
    // The editor is the same for the image columns; the kind tells colour and state apart.
    const auto image = [&](const QString &f, KzColumnKind kind) {
        Col c = own(f, KzGridEditor::ImageCombo);
        c.kind = kind;
        return c;
    };
    // Start and end keep their time of day: text, with room for it.
    Col contact =
        col(QStringLiteral("Contact_Name"), QStringLiteral("ContactForm_Contact_Name"), KzGridEditor::PickList);
    // This column spells out its key because own() would put CustomerForm_ in front, while its
    // caption is kept under ContactForm_.
    contact.kind = KzColumnKind::ModulePickList;
    QList<Col> cols;
    cols << counted(lookup(QStringLiteral("Cust_Active_Name"), key(QStringLiteral("Cust_Active_Name"))))
         << own(QStringLiteral("Cust_Active_End"), KzGridEditor::Text, 140)
         << image(QStringLiteral("Cust_Active_Color"), KzColumnKind::ActivityColor)
         << lookup(QStringLiteral("Cust_Active_Location"), key(QStringLiteral("Cust_Active_Location")))
         << own(QStringLiteral("Cust_Active_Msg"), KzGridEditor::Memo)
         << own(QStringLiteral("Cust_Active_Start"), KzGridEditor::Text, 140)
         << image(QStringLiteral("Cust_Active_State"), KzColumnKind::ActivityState) << contact;
    // Numbered fields count from 1, so the loop yields Cust_Active_Text1 to Cust_Active_Text6,
    // each with a caption key of the same number.
    for (int i = 1; i <= 6; ++i)
        cols << own(QStringLiteral("Cust_Active_Text%1").arg(i));
    for (int i = 1; i <= 4; ++i) {
        const QString field = QStringLiteral("Cust_Active_Select%1").arg(i);
        cols << lookup(field, key(field));
    }
    for (int i = 1; i <= 2; ++i)
        cols << own(QStringLiteral("Cust_Active_Date%1").arg(i), KzGridEditor::Date);
    // The key cannot be derived here: own() would give CustomerForm_User_Name, without the
    // Cust_Active_ part.
    Col user = col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Cust_Active_User_Name"));
    user.readOnly = true;
    cols << user;
    return cols;
}

QList<KzColumnRow> kzDocumentTabColumns()
{
    // Document captions use keys that differ from the field names, so each pair is written out.
    Col size = col(QStringLiteral("Document_File_Size"), QStringLiteral("CustomerForm_Grid_Document_Size"));
    size.kind = KzColumnKind::DocumentSize;
    return {counted(col(QStringLiteral("Document_File_Name"), QStringLiteral("CustomerForm_Grid_Document_Name"),
                        KzGridEditor::Text, 140)),
            size, col(QStringLiteral("Document_ModifyTime"), QStringLiteral("CustomerForm_Grid_Document_Date")),
            col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_Grid_Document_User"))};
}

QList<KzColumnRow> kzMoveTabColumns(const QString &dateField, const QString &reasonField)
{
    // Only the date and reason fields vary by caller; their caption keys stay fixed, so the
    // headings are the same whichever table the fields come from.
    return {counted(col(QStringLiteral("User_Name"), QStringLiteral("CustomerForm_MoveUser_Name"))),
            col(QStringLiteral("Old_User_Name"), QStringLiteral("CustomerForm_MoveOld_User_Name")),
            col(dateField, QStringLiteral("CustomerForm_MoveDate"), KzGridEditor::Date),
            col(QStringLiteral("New_User_Name"), QStringLiteral("CustomerForm_MoveNew_User_Name")),
            col(reasonField, QStringLiteral("CustomerForm_MoveReason"), KzGridEditor::Memo)};
}
