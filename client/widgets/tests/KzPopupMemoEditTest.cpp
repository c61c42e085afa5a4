#include <QApplication>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include "client/core/KzDataSource.h"
#include "client/core/KzUiText.h"
#include "client/widgets/KzCommand.h"
#include "client/widgets/KzFieldBinding.h"
#include "client/widgets/KzPopupMemoEdit.h"
#include "common/dataset/KzDataSet.h"
#include "common/types/KzError.h"

namespace {

KzDataPacket mobileContacts()
{
    KzDataPacket p;
    p.fields = {{"Contact_Mobile", KzFieldType::String, 30}};
    p.rows = {{"010-1"}};
    return p;
}

// The box as the contact dialog binds it (its own binding, length and
// caption from the dialog) or as the service dialog does (a binding made
// beside it).
enum class Bound { Own, Beside };

struct MemoCase
{
    const char *name;
    Bound bound;
    const char *typed; // what the user leaves in the memo
    bool ok;           // OK pressed, not Cancel
    const char *stored;
    const char *error; // the message shown; empty: none
};

} // namespace

// The memo's OK writes its lines into the field whichever way the box is
// bound; Cancel, and a text longer than the box takes, leave the field as it
// was (the second with the length message naming the box).
TEST(KzPopupMemoEdit, OkWritesTheLinesIntoTheFieldCancelAndTooLongDoNot)
{
    const MemoCase cases[] = {
        {"own binding, OK", Bound::Own, "138\n139", true, "138\n139", ""},
        {"own binding, Cancel", Bound::Own, "138\n139", false, "010-1", ""},
        {"own binding, too long", Bound::Own, "9999999999999999999999999999999", true, "010-1",
         "“手机”最多只能输入30个字符！"},
        {"beside binding, OK", Bound::Beside, "138\n139", true, "138\n139", ""},
        {"beside binding, Cancel", Bound::Beside, "138\n139", false, "010-1", ""},
        {"beside binding, too long", Bound::Beside, "9999999999999999999999999999999", true, "010-1",
         "“手机”最多只能输入30个字符！"},
    };
    for (const MemoCase &c : cases) {
        SCOPED_TRACE(c.name);
        KzDataSet rows;
        rows.setData(mobileContacts());
        KzDataSource source(&rows);
        KzPopupMemoEdit box;
        box.Caption = QStringLiteral("手机");
        box.setMaxLength(30);
        if (c.bound == Bound::Own)
            box.setDataBinding(&source, QStringLiteral("Contact_Mobile"));
        else
            new KzFieldBinding(&box, &source, QStringLiteral("Contact_Mobile"));
        ASSERT_EQ(box.text(), QStringLiteral("010-1"));

        QString shown;
        KzPopupMemoEdit::setRunner([&](QPlainTextEdit &memo) {
            shown = memo.toPlainText();
            memo.setPlainText(QString::fromUtf8(c.typed));
            return c.ok;
        });
        QString error;
        try {
            box.openPopup();
        } catch (const KzError &e) {
            error = e.message();
        }
        KzPopupMemoEdit::setRunner({});
        EXPECT_EQ(shown, QStringLiteral("010-1"));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        EXPECT_EQ(rows.FieldByName(QStringLiteral("Contact_Mobile")).AsString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(box.text(), QString::fromUtf8(c.stored));
    }
}

// A read-only box shows its memo read-only and takes nothing back.
TEST(KzPopupMemoEdit, AReadOnlyBoxTakesNothingBack)
{
    KzDataSet rows;
    rows.setData(mobileContacts());
    KzDataSource source(&rows);
    KzPopupMemoEdit box;
    box.setDataBinding(&source, QStringLiteral("Contact_Mobile"));
    box.setReadOnly(true);
    bool memoReadOnly = false;
    KzPopupMemoEdit::setRunner([&](QPlainTextEdit &memo) {
        memoReadOnly = memo.isReadOnly();
        memo.setPlainText(QStringLiteral("138"));
        return true;
    });
    box.openPopup();
    KzPopupMemoEdit::setRunner({});
    EXPECT_TRUE(memoReadOnly);
    EXPECT_EQ(rows.FieldByName(QStringLiteral("Contact_Mobile")).AsString(), QStringLiteral("010-1"));
    EXPECT_EQ(rows.State(), KzDataSetState::Browse);
}
