/*
 * Checks how caption keys become texts, both through the text module and through kzUiText with its
 * built-in defaults. The fixture prepares a client folder with a SQLite database and two texts of
 * its own; a test changes the Lookup rows it needs and then calls start(), because the data module
 * loads its texts when it is created. Later lookups run against that loaded list, and a key not
 * found there causes a cleanup of the settings file and one more fetch. The tests after the
 * fixture's do without a data module and build the text module directly on a lookup function, or
 * look at the default list alone.
 */
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "ClientTestSupport.h"
#include "client/core/DM_CustomField.h"
#include "client/core/DM_DataAccess.h"
#include "common/engine/TKzDataBase.h"
#include "common/schema/KzSchema.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

// SetUp() leaves the data module uncreated, so that a test can still change Lookup rows before
// they are loaded. A test has to call start() itself before it uses dm or DM_CustomFieldForm.
class UiTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.makeJet();
        addText(QStringLiteral("ClientTest_Eq"), QStringLiteral("a=b=c"));
        addText(QStringLiteral("ClientTest_Lines"), QStringLiteral("第一行\r\n第二行"));
    }
    void start() { dm = std::make_unique<TDM_DataAccessForm>(folder.path()); }
    void addText(const QString &key, const QString &text)
    {
        // ?3 is bound to two columns, so Entry and U_Entry hold the same text and three values
        // fill the four varying columns.
        folder.db->exec(QStringLiteral("insert into Lookup (Lookup_ID, FieldName, FieldValue, Entry, U_Entry) "
                                       "values (?1, 'CustomField', ?2, ?3, ?3)"),
                        {NewGUIDText(), key, text});
    }
    // What older versions left in the settings file, which a miss removes.
    void addLeftovers()
    {
        // A connection of its own puts the rows straight into the file, past the module under
        // test.
        TKzDataBase file(KzDialect::SQLite);
        file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
        file.exec(QStringLiteral("insert into UISetting (UISetting_ID, UIName) values (?1, 'CustomField')"),
                  {NewGUIDText()});
        file.exec(QStringLiteral("insert into userconfig (configname, configvalue) values ('CustomDate', 'x')"));
    }
    qint64 leftovers()
    {
        // Adds up the counts of both tables: 2 after one addLeftovers() on a clean file, 0 once a
        // miss has removed both rows.
        TKzDataBase file(KzDialect::SQLite);
        file.ConnectDB(folder.file(QStringLiteral("UserConfig.kz")));
        return file
            .query(QStringLiteral("select (select count(*) from UISetting where UIName = 'CustomField') + "
                                  "(select count(*) from userconfig where configname = 'CustomDate')"))
            .rows.first()
            .value(0)
            .toLongLong();
    }

    MessageRecorder messages;
    ClientFolder folder;
    // Declared last and so destroyed first: the module is gone before the folder and the message
    // recorder it works with.
    std::unique_ptr<TDM_DataAccessForm> dm;
};

TEST_F(UiTextTest, KeysIgnoreCaseAndTextsComeBackWhole)
{
    start();
    ASSERT_NE(DM_CustomFieldForm, nullptr);
    // The spellings differ from the stored keys in case, while the texts hold the characters a
    // line-based key=value list would break on: further equal signs and a line break.
    const struct
    {
        const char *key;
        QString text;
    } cases[] = {
        {"RootForm_QueryMessageCaption", QStringLiteral("询问")},
        {"rootform_querymessagecaption", QStringLiteral("询问")},
        {"ROOTFORM_QUERYMESSAGECAPTION", QStringLiteral("询问")},
        {"ClientTest_Eq", QStringLiteral("a=b=c")},
        {"clienttest_lines", QStringLiteral("第一行\r\n第二行")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(DM_CustomFieldForm->GetCustomValue(QString::fromLatin1(c.key)), c.text);
    }
    EXPECT_EQ(DM_CustomFieldForm->ApplicationName, QStringLiteral("澄岚启明客户关系管理系统"));
}

TEST_F(UiTextTest, AMissCleansTheSettingsFileRefetchesAndFindsNewRows)
{
    start();
    // Both the leftovers and the new row come after start(), so the loaded list cannot know the
    // key. The lookup must miss, clean the file and fetch again before it can find the text.
    addLeftovers();
    addText(QStringLiteral("ClientTest_Later"), QStringLiteral("后来"));
    EXPECT_EQ(DM_CustomFieldForm->GetCustomValue(QStringLiteral("clienttest_later")), QStringLiteral("后来"));
    EXPECT_EQ(leftovers(), 0);
}

TEST_F(UiTextTest, AKeyMissingAfterTheRefetchRaisesEveryTime)
{
    start();
    // The second round shows that the first miss is not remembered in a way that skips the cleanup
    // or the error. The leftovers are put back each time, since the round before removed them.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        addLeftovers();
        try {
            DM_CustomFieldForm->GetCustomValue(QStringLiteral("ClientTest_Missing"));
            FAIL() << "a missing key gave a text";
        } catch (const KzError &e) {
            // The key appears in the message as the caller spelled it.
            EXPECT_EQ(e.message(), QStringLiteral("自定义字段ClientTest_Missing在自定义信息中没有找到！"));
        }
        EXPECT_EQ(leftovers(), 0);
    }
}

TEST_F(UiTextTest, WithoutTheMissMessageAMissRaisesAnEmptyText)
{
    // Has to run before start(), because ECustomFieldNotFound is filled when the module is
    // created.
    folder.db->exec(QStringLiteral("delete from Lookup where FieldName = 'CustomField' and "
                                   "FieldValue = 'Exception_ECustomFieldNotFound'"));
    start();
    EXPECT_TRUE(dm->ECustomFieldNotFound.isEmpty());
    try {
        DM_CustomFieldForm->GetCustomValue(QStringLiteral("ClientTest_Missing"));
        FAIL() << "a missing key gave a text";
    } catch (const KzError &e) {
        // The exception itself still reports the miss; a caller that looks just at the message
        // would see nothing.
        EXPECT_TRUE(e.message().isEmpty());
    }
}

TEST_F(UiTextTest, SetCustomValuePutsTheTextIntoTheCaption)
{
    start();
    // The window is declared before its children, so they are destroyed first and detach
    // themselves; the parent does not try to delete objects that live on the stack.
    QWidget window;
    QLabel label(&window);
    QPushButton button(&window);
    QAction action(&window);
    DM_CustomFieldForm->SetCustomValue(&window, QStringLiteral("ClientTest_Eq"));
    DM_CustomFieldForm->SetCustomValue(&label, QStringLiteral("ClientTest_Eq"));
    DM_CustomFieldForm->SetCustomValue(&button, QStringLiteral("RootForm_QueryMessageCaption"));
    DM_CustomFieldForm->SetCustomValue(&action, QStringLiteral("RootForm_QueryMessageCaption"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("a=b=c"));
    EXPECT_EQ(label.text(), QStringLiteral("a=b=c"));
    EXPECT_EQ(button.text(), QStringLiteral("询问"));
    EXPECT_EQ(action.text(), QStringLiteral("询问"));

    // Without a component nothing happens, not even the lookup of the key.
    addLeftovers();
    EXPECT_NO_THROW(DM_CustomFieldForm->SetCustomValue(nullptr, QStringLiteral("ClientTest_Missing")));
    // The key does not exist, so a lookup would have raised and cleared the file. Both rows still
    // being there proves that none took place.
    EXPECT_EQ(leftovers(), 2);
}

TEST_F(UiTextTest, QuestionsTakeTheirCaptionFromTheUiTexts)
{
    folder.db->exec(QStringLiteral("update Lookup set U_Entry = '请确认' where FieldName = 'CustomField' and "
                                   "FieldValue = 'RootForm_QueryMessageCaption'"));
    start();
    messages.answer = KzClientMessages::Yes;
    EXPECT_EQ(dm->QueryMessage(QStringLiteral("继续吗？")), KzClientMessages::Yes);
    // Stops here on an empty list, on which first() must not be called.
    ASSERT_EQ(messages.questions.size(), 1);
    EXPECT_EQ(messages.questions.first(), QStringLiteral("继续吗？"));
    EXPECT_EQ(messages.questionCaptions.first(), QStringLiteral("请确认"));
}

// The module's list may need the database, which belongs to the main thread:
// long work on a worker gets the program's default wording instead.
TEST_F(UiTextTest, KzUiTextAsksTheModuleOnlyOnTheMainThread)
{
    folder.db->exec(QStringLiteral("update Lookup set U_Entry = '连不上' where FieldName = 'CustomField' and "
                                   "FieldValue = 'DM_ConnectionForm_CannotConnect'"));
    const QString key = QStringLiteral("DM_ConnectionForm_CannotConnect");
    const QString builtIn = QStringLiteral("无法连接到服务器！");
    // No module exists yet, so the changed row in the database has no effect.
    EXPECT_EQ(kzUiText(key), builtIn);
    start();
    EXPECT_EQ(kzUiText(key), QStringLiteral("连不上"));
    QString fromWorker;
    const std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = kzUiText(key); }));
    worker->start();
    // The wait limits the test to ten seconds and also orders the worker's write to fromWorker
    // before the read below.
    ASSERT_TRUE(worker->wait(10000));
    EXPECT_EQ(fromWorker, builtIn);
}

// A text module without its lookup answers nothing itself; kzUiText keeps the
// built-in defaults.
TEST(UiTextLookup, AModuleWithoutALookupFallsBackToTheDefaults)
{
    // A data module left over from an earlier test would supply a lookup and defeat the case.
    ASSERT_EQ(DM_DataAccessForm, nullptr);
    // The empty function object is the missing lookup. kzUiText bridges it with a default, whereas
    // a direct GetCustomValue raises.
    TDM_CustomFieldForm texts({});
    EXPECT_EQ(kzUiText(QStringLiteral("RootForm_QueryMessageCaption")), QStringLiteral("询问"));
    try {
        texts.GetCustomValue(QStringLiteral("RootForm_QueryMessageCaption"));
        FAIL() << "a module without a lookup gave a text";
    } catch (const KzError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据访问模块尚未创建！"));
    }
}

// The module is the source of kzUiText from its creation to its end.
TEST(UiTextLookup, TheModuleInstallsItsSourceWhileItLives)
{
    EXPECT_FALSE(kzHasUiTextSource());
    {
        // The brackets mark the answer as coming from this lookup, since the default for the same
        // key is 询问.
        TDM_CustomFieldForm texts([](const QString &key) { return QStringLiteral("<") + key + QStringLiteral(">"); });
        EXPECT_EQ(kzUiText(QStringLiteral("RootForm_QueryMessageCaption")),
                  QStringLiteral("<RootForm_QueryMessageCaption>"));
    }
    EXPECT_FALSE(kzHasUiTextSource());
    EXPECT_EQ(kzUiText(QStringLiteral("RootForm_QueryMessageCaption")), QStringLiteral("询问"));
}

} // namespace

namespace {

TEST(UiTextDefaults, EveryKeyTheClientCoreUsesHasADefault)
{
    // The set compares exact spelling, case included, unlike the module's lookup. EXPECT lets the
    // loop go on, so one run names each missing key.
    QSet<QString> keys;
    for (const KzUiText &t : kzDefaultUiTexts())
        keys.insert(t.key);
    for (const char *key :
         {"Exception_ECustomFieldNotFound", "RootForm_QueryMessageCaption", "BackupForm_BackupFileInvalid",
          "BackupForm_AcitveConnection", "DM_ConnectionForm_LocalModeOnly", "DM_DataAccessForm_NotConnected",
          "DM_ConnectionForm_PlainSecret", "LoginForm_NotReady", "DM_ConnectionForm_BackupProgress",
          "DM_ConnectionForm_RestoreProgress"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(key))) << key;
}

} // namespace
