// The bulletin board over real databases: a bulletin written in its dialog
// with readers moved by their keys (after the user list was sorted), the
// author kept, nothing saved on blank input or a dialog closed without OK,
// the read mark of the 30-second timer stored alone (also while a new
// bulletin's dialog is open), deletes with every recipient row, and the
// pop-up's OK showing in an open board.
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QUuid>

#include <gtest/gtest.h>

#include "ModuleClientTest.h"
#include "TestRows.h"
#include "client/core/KzClientMessages.h"
#include "client/kit/KzModuleDialogs.h"
#include "client/kit/KzScriptSteps.h"
#include "client/office/Bulletin.h"
#include "client/office/BulletinDM.h"
#include "client/office/BulletinEdit.h"
#include "client/office/Bulletin_Read.h"
#include "client/widgets/KzGrid.h"
#include "client/widgets/KzGridModel.h"
#include "client/widgets/tests/KzWidgetGrab.h"
#include "common/types/KzError.h"
#include "common/util/KzUtils.h"

namespace {

class BulletinBoard : public KzModuleClientTest
{
protected:
    static inline const QString userB = QStringLiteral("U-B");
    static inline const QString userC = QStringLiteral("U-C");

    void SetUp() override
    {
        if (!logInAsSystemUser())
            return;
        me = DM_ClientForm->User_ID();
        kzInsertLookup(db(), QStringLiteral("D-SALES"), QStringLiteral("Department"), QStringLiteral("销售部"));
        kzInsertUser(db(), userB, QStringLiteral("李四"), QStringLiteral("D-SALES"));
        kzInsertUser(db(), userC, QStringLiteral("王五"), QStringLiteral("D-SALES"));
        dm = std::make_unique<TBulletinDMForm>();
        ready = true;
    }
    void TearDown() override
    {
        TBulletin_ReadForm::setRunner({});
        dm.reset();
    }
    qint64 rows(const QString &table, const QString &where = QStringLiteral("1=1"), const QVariantList &binds = {})
    {
        // "?1" stands for the first bound value on either database.
        QString condition = where;
        condition.replace(QStringLiteral("?1"), db().p(1));
        return db().count(QStringLiteral("select count(*) from %1 where %2").arg(table, condition), binds);
    }
    // A stored bulletin of `author` with unread rows for the users.
    void storeBulletin(const QString &id, const QString &author, const QStringList &readers)
    {
        kzInsertRow(db(), QStringLiteral("Bulletin"),
                    {{QStringLiteral("Bulletin_ID"), id},
                     {QStringLiteral("User_Name"), author},
                     {QStringLiteral("Bulletin_Title"), QStringLiteral("停电通知")},
                     {QStringLiteral("Bulletin_Text"), QStringLiteral("明天停电")},
                     {QStringLiteral("Bulletin_Time"), QDateTime(QDate(2026, 12, 1), QTime(9, 0))}});
        for (const QString &user : readers)
            kzInsertRow(db(), QStringLiteral("Bulletin_List"),
                        {{QStringLiteral("Bulletin_List_ID"), id + QLatin1Char('-') + QString::number(++m_rows)},
                         {QStringLiteral("Bulletin_ID"), id},
                         {QStringLiteral("User_ID"), user}});
    }

    bool ready = false;
    QString me;
    int m_rows = 0;
    std::unique_ptr<TBulletinDMForm> dm;
};

INSTANTIATE_TEST_SUITE_P(Roads, BulletinBoard, ::testing::Values(TestRoad::LocalSqlite, TestRoad::LocalPostgres),
                         testRoadName);

} // namespace

// ">" takes the users of the selected rows by their key, whatever the
// order the list shows; ">>" twice adds every user once; "<<" keeps the
// author; OK stores the trimmed title and the readers, the author's read.
TEST_P(BulletinBoard, ABulletinIsSavedWithTheReadersChosen)
{
    QStringList chosen;
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([&](TBulletinEditForm &dialog) {
        KzScriptActions::typeInto(dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("  停电通知  "));
        dialog.KzDBMemo1->setPlainText(QStringLiteral("明天停电"));
        // The users sorted by name, descending; the first two rows chosen.
        dialog.KzGrid1->setSorting({{QStringLiteral("Grid_User_Name"), true}});
        QItemSelectionModel *selection = dialog.KzGrid1->view()->selectionModel();
        for (int row : {0, 1})
            selection->select(dialog.KzGrid1->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        for (const QVariant &v : dialog.KzGrid1->selectedValues(QStringLiteral("User_ID")))
            chosen << v.toString();
        dialog.SpeedButton1Click();
        QSet<QString> first(chosen.begin(), chosen.end());
        first.insert(me);
        const QStringList readers = dialog.Readers();
        EXPECT_EQ(QSet<QString>(readers.begin(), readers.end()), first);
        EXPECT_EQ(readers.size(), first.size());
        dialog.AddAllReaders();
        dialog.AddAllReaders();
        EXPECT_EQ(dialog.Readers().size(), dialog.SourceDataSet.RecordCount());
        dialog.RemoveAllReaders();
        EXPECT_EQ(dialog.Readers(), QStringList{me});
        dialog.AddReaders(chosen);
        dialog.DoAction();
        EXPECT_TRUE(dialog.Saved());
    });
    dm->Bulletin_AddExecute();
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(rows(QStringLiteral("Bulletin"), QStringLiteral("Bulletin_Title = '停电通知' and User_Name = 'admin'")),
              1);
    QStringList expected = chosen;
    if (!expected.contains(me))
        expected << me;
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List")), expected.size());
    for (const QString &user : expected)
        EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1"), {user}), 1);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1 and Bulletin_List_Readed <> 0"), {me}),
              1);
    EXPECT_EQ(dm->BulletinDataSet.ChangeCount() + dm->Bulletin_ListDataSet.ChangeCount(), 0);
}

// Blank title and text: the message, nothing saved; a dialog closed without
// OK (after readers were added) leaves nothing pending.
TEST_P(BulletinBoard, BlankOrAbandonedBulletinsSaveNothing)
{
    QString message;
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([&](TBulletinEditForm &dialog) {
        KzScriptActions::typeInto(dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("   "));
        dialog.AddAllReaders();
        message = errorOf([&] { dialog.DoAction(); });
    });
    dm->Bulletin_AddExecute();
    EXPECT_EQ(message, QStringLiteral("请输入标题或者内容！"));
    EXPECT_EQ(rows(QStringLiteral("Bulletin")), 0);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List")), 0);
    EXPECT_EQ(dm->BulletinDataSet.RecordCount(), 0);
    EXPECT_EQ(dm->BulletinDataSet.ChangeCount() + dm->Bulletin_ListDataSet.ChangeCount(), 0);
}

// The timer ticking while a new bulletin's dialog is open stores nothing of
// it; on a stored bulletin it stores the user's own read mark alone, the
// reader removed in the open dialog staying a reader until OK.
TEST_P(BulletinBoard, TheReadMarkIsTheUsersRowAlone)
{
    storeBulletin(QStringLiteral("B-1"), QStringLiteral("李四"), {me, userB, userC});
    dm->InitData();
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([&](TBulletinEditForm &dialog) {
        KzScriptActions::typeInto(dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("新公告"));
        dialog.AddReaders({userB});
        dm->Timer1Timer();
        EXPECT_EQ(rows(QStringLiteral("Bulletin")), 1);
        EXPECT_GT(dm->Bulletin_ListDataSet.ChangeCount(), 0);
    }); // closed without OK
    dm->Bulletin_AddExecute();
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_Readed <> 0")), 0);

    ASSERT_EQ(dm->CurrentBulletin_ID(), QStringLiteral("B-1"));
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> editAgain([&](TBulletinEditForm &dialog) {
        dialog.RemoveReaders({userC});
        dm->Timer1Timer();
        EXPECT_EQ(
            rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1 and Bulletin_List_Readed <> 0"), {me}),
            1);
        EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1"), {userC}), 1);
    });
    dm->Bulletin_EditExecute();
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List")), 3);
    ASSERT_TRUE(dm->Bulletin_ListDataSet.Locate(QStringLiteral("User_ID"), me));
    EXPECT_TRUE(dm->Bulletin_ListDataSet.FieldByName(QStringLiteral("Bulletin_List_Readed")).AsBoolean());
}

// A save the database refuses (a key already stored) does not leave the
// board "saving": the 30-second timer stores the read mark afterwards.
TEST_P(BulletinBoard, AFailedSaveLeavesTheReadMarkTimerWorking)
{
    storeBulletin(QStringLiteral("B-1"), QStringLiteral("李四"), {me, userB});
    dm->InitData();
    dm->BulletinDataSet.Append();
    dm->BulletinDataSet.FieldByName(QStringLiteral("Bulletin_ID")).setAsString(QStringLiteral("B-1"));
    dm->BulletinDataSet.FieldByName(QStringLiteral("Bulletin_Title")).setAsString(QStringLiteral("重复"));
    dm->BulletinDataSet.Post();
    EXPECT_THROW(dm->Bulletin_SaveExecute(), KzError);
    dm->BulletinDataSet.CancelUpdates();
    dm->Bulletin_ListDataSet.CancelUpdates();
    ASSERT_TRUE(dm->BulletinDataSet.Locate(QStringLiteral("Bulletin_ID"), QStringLiteral("B-1")));
    dm->BulletinDataSetAfterScroll();
    dm->Timer1Timer();
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1 and Bulletin_List_Readed <> 0"), {me}),
              1);
}

// New rows take the client's key form (as every other module's); a board
// that holds bulletins keyed by an earlier client in lower case reads, marks
// and deletes them beside the new ones.
TEST_P(BulletinBoard, NewKeysTakeTheClientsFormBesideStoredLowerCaseOnes)
{
    const QString old = QStringLiteral("0f3c2a4e-9b1d-4c6e-8a2f-5d7e9c1b3a50");
    storeBulletin(old, QStringLiteral("李四"), {});
    for (const QString &user : {me, userB})
        kzInsertRow(db(), QStringLiteral("Bulletin_List"),
                    {{QStringLiteral("Bulletin_List_ID"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                     {QStringLiteral("Bulletin_ID"), old},
                     {QStringLiteral("User_ID"), user}});
    dm->InitData();
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([&](TBulletinEditForm &dialog) {
        KzScriptActions::typeInto(dialog, QStringLiteral("KzDBEdit1"), QStringLiteral("新公告"));
        dialog.KzDBMemo1->setPlainText(QStringLiteral("内容"));
        dialog.AddReaders({userB});
        dialog.DoAction();
    });
    dm->Bulletin_AddExecute();
    KzDataSet stored;
    stored.setData(
        db().query(QStringLiteral("select b.Bulletin_ID, l.Bulletin_List_ID from Bulletin b join "
                                  "Bulletin_List l on l.Bulletin_ID = b.Bulletin_ID where b.Bulletin_ID <> %1")
                       .arg(db().p(1)),
                   {old}));
    ASSERT_EQ(stored.RecordCount(), 2);
    for (stored.First(); !stored.Eof(); stored.Next())
        for (const char *key : {"Bulletin_ID", "Bulletin_List_ID"}) {
            const QString value = stored.FieldByName(QString::fromLatin1(key)).AsString();
            EXPECT_TRUE(IsGUIDText(value)) << value.toStdString();
            EXPECT_EQ(value, value.toUpper()) << key;
        }

    ASSERT_TRUE(dm->BulletinDataSet.Locate(QStringLiteral("Bulletin_ID"), old));
    dm->BulletinDataSetAfterScroll();
    dm->Timer1Timer();
    EXPECT_EQ(
        rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_ID = ?1 and Bulletin_List_Readed <> 0"), {old}),
        1);
    KzClientMessages::setQuestionHook([](const QString &, const QString &) { return KzClientMessages::Yes; });
    dm->Bulletin_DeleteExecute();
    KzClientMessages::setQuestionHook({});
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_ID = ?1"), {old}), 0);
    EXPECT_EQ(rows(QStringLiteral("Bulletin")), 1);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List")), 2);
}

// Deleting a bulletin removes every recipient row with it.
TEST_P(BulletinBoard, DeletingABulletinRemovesItsRecipients)
{
    storeBulletin(QStringLiteral("B-1"), QStringLiteral("admin"), {me, userB, userC});
    storeBulletin(QStringLiteral("B-2"), QStringLiteral("李四"), {me, userB});
    dm->InitData();
    ASSERT_TRUE(dm->BulletinDataSet.Locate(QStringLiteral("Bulletin_ID"), QStringLiteral("B-1")));
    KzClientMessages::setQuestionHook([](const QString &, const QString &) { return KzClientMessages::Yes; });
    dm->Bulletin_DeleteExecute();
    KzClientMessages::setQuestionHook({});
    EXPECT_EQ(rows(QStringLiteral("Bulletin")), 1);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_ID = 'B-1'")), 0);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_ID = 'B-2'")), 2);
    EXPECT_EQ(dm->CurrentBulletin_ID(), QStringLiteral("B-2"));
    EXPECT_EQ(dm->Bulletin_ListDataSet.RecordCount(), 2);
}

// The pop-up: closed without OK the bulletin stays unread; OK marks the
// user's row and the open board shows it; a deleted bulletin shows empty.
TEST_P(BulletinBoard, ThePopUpsOkMarksTheBulletinReadOnTheBoard)
{
    storeBulletin(QStringLiteral("B-1"), QStringLiteral("李四"), {me, userB});
    DM_ClientForm->GetDataModule(QString::fromLatin1(TBulletinDMForm::RegistryName),
                                 [] { return new TBulletinDMForm(nullptr); });
    auto *board = qobject_cast<TBulletinDMForm *>(
        DM_ClientForm->GetDataModule(QString::fromLatin1(TBulletinDMForm::RegistryName)));
    ASSERT_NE(board, nullptr);
    QString shown;
    TBulletin_ReadForm::setRunner(
        [&](TBulletin_ReadForm &form) { shown = form.KzDBEdit1->text() + QLatin1Char('|') + form.cxLabel1->text(); });
    TBulletin_ReadForm::ReadBulletin(QStringLiteral("B-1"));
    EXPECT_EQ(shown, QStringLiteral("停电通知|发布者:李四,发布时间:2026-12-01 09:00:00"));
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_Readed <> 0")), 0);

    TBulletin_ReadForm::setRunner([](TBulletin_ReadForm &form) { form.KzButton1Click(); });
    TBulletin_ReadForm::ReadBulletin(QStringLiteral("B-1"));
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("User_ID = ?1 and Bulletin_List_Readed <> 0"), {me}),
              1);
    EXPECT_EQ(rows(QStringLiteral("Bulletin_List"), QStringLiteral("Bulletin_List_Readed <> 0")), 1);
    ASSERT_TRUE(board->Bulletin_ListDataSet.Locate(QStringLiteral("User_ID"), me));
    EXPECT_TRUE(board->Bulletin_ListDataSet.FieldByName(QStringLiteral("Bulletin_List_Readed")).AsBoolean());
    EXPECT_EQ(board->Bulletin_ListDataSet.ChangeCount(), 0);

    TBulletin_ReadForm::setRunner([&](TBulletin_ReadForm &form) {
        shown = form.KzDBEdit1->text();
        form.KzButton1Click();
    });
    TBulletin_ReadForm::ReadBulletin(QStringLiteral("B-GONE"));
    EXPECT_TRUE(shown.isEmpty());
}

// The board as a user sees it: the bulletins, the current one's detail and
// its readers with their marks; the edit dialog over it.
TEST_P(BulletinBoard, TheBoardShowsTheBulletinsAndTheirReaders)
{
    storeBulletin(QStringLiteral("B-1"), QStringLiteral("李四"), {me, userB, userC});
    storeBulletin(QStringLiteral("B-2"), QStringLiteral("admin"), {me, userB});
    dm.reset();
    auto *window = new TBulletinForm;
    window->resize(1280, 800);
    ASSERT_NE(window->DM, nullptr);
    EXPECT_EQ(window->KzGrid1->visibleRowCount(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("公告栏"));
    EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(window, QStringLiteral("bulletin-board.png"))));
    KzDialogPlay<TBulletinEditForm, TBulletinDMForm> edit([](TBulletinEditForm &dialog) {
        dialog.resize(640, 560);
        EXPECT_FALSE(kzPictureIsBlank(kzGrabWidget(&dialog, QStringLiteral("bulletin-edit.png"))));
    });
    window->DM->Bulletin_EditExecute();
    delete window;
}
