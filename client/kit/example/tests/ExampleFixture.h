/*
 * Builds a small database, logs a client in over it and registers the module, so a test can open
 * the real window and compare what it shows with what is stored. The rights a test picks become
 * database rows before the login. start() has to return true before open() is called, and the
 * pointer open() returns is good only until the window member is reset or replaced. The UI text
 * source is set through a free function and not held by the object, so the destructor clears it
 * for whatever runs next.
 */
#pragma once

// The example module's fixture: a client logged in as the system user on a
// road, over a database holding the module's table with three notes, its
// queries and its right classes, and the module registered for the scope.

#include <QMap>
#include <QUuid>

#include <memory>
#include <optional>
#include <utility>

#include "ClientTestSupport.h"
#include "RegisteredModule.h"
#include "client/core/DM_Client.h"
#include "client/core/DM_DataAccess.h"
#include "client/kit/example/ExampleModule.h"
#include "client/kit/example/ExampleNotes.h"
#include "common/schema/KzSchema.h"

// The module's UI texts, as its resource file would hold them.
inline const QMap<QString, QString> kExampleTexts = {
    {QStringLiteral("ExampleNotes_Caption"), QStringLiteral("便签")},
    {QStringLiteral("ExampleNotes_Title"), QStringLiteral("标题")},
    {QStringLiteral("ExampleNotes_Kind"), QStringLiteral("类别")},
    {QStringLiteral("ExampleNotes_Amount"), QStringLiteral("金额")},
    {QStringLiteral("ExampleNotes_TabTodo"), QStringLiteral("待办")},
    {QStringLiteral("ExampleNotes_TabDone"), QStringLiteral("已完成")},
    {QStringLiteral("ExampleNotes_NewTitle"), QStringLiteral("新便签 %1")},
    {QStringLiteral("ExampleNotes_TabSteps"), QStringLiteral("步骤")},
    {QStringLiteral("ExampleNotes_Step"), QStringLiteral("步骤内容")},
    {QStringLiteral("ExampleNotes_EmptyStep"), QStringLiteral("步骤不能为空")},
    {QStringLiteral("ExampleNotes_Refresh"), QStringLiteral("刷新")},
    {QStringLiteral("ExampleNotes_EmptyTitle"), QStringLiteral("标题不能为空")},
    {QStringLiteral("ExampleNoteEdit_Caption"), QStringLiteral("编辑便签")},
    {QStringLiteral("ExampleNoteEdit_Title"), QStringLiteral("标题")},
    {QStringLiteral("ExampleNoteEdit_OK"), QStringLiteral("确定")},
    {QStringLiteral("ExampleNoteEdit_Cancel"), QStringLiteral("取消")},
};

// The bits of the logged-in group on a right class; Missing: the class is
// not in the database at all.
inline constexpr int Missing = -1;
// The six low bits set: 1+2+4+8+16+32.
inline constexpr int All = 63;

// Positional initialisers depend on the field order: {All, Missing, All} drops the finance class
// alone, and {} leaves every class at All.
struct ExampleRights
{
    int notes = All;
    int finance = All;
    int archive = All;
};

// A client logged in as the system user on the road, over a database that
// holds the module's table with three notes, its query and its right classes.
class ExampleClient
{
public:
    // Returns false when the road does not open or the password is refused; the client, the texts
    // and the registration are then not made, and the destructor copes with their absence.
    bool start(TestRoad road, const ExampleRights &rights)
    {
        if (road == TestRoad::LocalSqlite)
            folder.makeJet();
        else
            folder.makePostgres();
        TestMainDb &db = *folder.db;
        db.exec(QStringLiteral("create table ExampleNote (Note_ID varchar(36) primary key, Note_Title varchar(60), "
                               "Note_Kind varchar(10), Note_Amount integer)"));
        const struct
        {
            const char *id, *title, *kind;
            int amount;
        } notes[] = {
            {"N1", "给王经理回电话", "todo", 120}, {"N2", "寄出样品", "todo", 80}, {"N3", "月度报表", "done", 300}};
        // The titles are UTF-8 literals and go through fromUtf8; fromLatin1 would turn each of
        // their bytes into a character of its own.
        for (const auto &n : notes)
            db.exec(QStringLiteral("insert into ExampleNote values (%1, %2, %3, %4)")
                        .arg(db.p(1), db.p(2), db.p(3), db.p(4)),
                    {QString::fromLatin1(n.id), QString::fromUtf8(n.title), QString::fromLatin1(n.kind), n.amount});
        // The steps of the notes; one stored without a note belongs to none.
        db.exec(QStringLiteral("create table ExampleNoteStep (Step_ID varchar(36) primary key, Note_ID varchar(36), "
                               "Step_Text varchar(60))"));
        // The notes get two, one and no steps: N1 has S1 and S2, N2 has S3, N3 has none. Tests
        // that walk the list count on this.
        const struct
        {
            const char *id, *note, *text;
        } steps[] = {{"S1", "N1", "查好报价"}, {"S2", "N1", "记下回复"}, {"S3", "N2", "打包"}, {"S4", "", "无主步骤"}};
        for (const auto &st : steps)
            db.exec(QStringLiteral("insert into ExampleNoteStep values (%1, %2, %3)").arg(db.p(1), db.p(2), db.p(3)),
                    {QString::fromLatin1(st.id), QString::fromLatin1(st.note), QString::fromUtf8(st.text)});
        // %2 stands twice in the insert, so the one bound text fills both SQLText and AccessText:
        // two values for three columns.
        for (const auto &[name, sql] :
             {std::pair{"ExampleNotes_List", "select * from ExampleNote @where order by Note_ID"},
              std::pair{"ExampleNotes_Steps", "select * from ExampleNoteStep @where order by Step_ID"}})
            db.exec(QStringLiteral("insert into SQLText (QueryName, SQLText, AccessText) values (%1, %2, %2)")
                        .arg(db.p(1), db.p(2)),
                    {QString::fromLatin1(name), QString::fromLatin1(sql)});
        grant(db, QStringLiteral("rcExampleNotes"), rights.notes);
        grant(db, QStringLiteral("rcExampleFinance"), rights.finance);
        grant(db, QStringLiteral("rcExampleArchive"), rights.archive);

        access = std::make_unique<TDM_DataAccessForm>(folder.path());
        if (!access->roadOpen()
            || !access->VerifyUserPassword(QString(kzSystemUserId), QString::fromLatin1(kTestSystemPassword)))
            return false;
        client = std::make_unique<TDM_ClientForm>(access.get());
        client->setUser_Name(QStringLiteral("admin"));
        client->setRight_Module_ID(QString(kzSystemGroupId));
        client->setUser_ID(QString(kzSystemUserId));
        kzSetUiTextSource([](const QString &key) { return kExampleTexts.value(key, kzDefaultUiText(key)); });
        registered.emplace(QStringLiteral("example"), kzRegisterExampleModule);
        return true;
    }

    // The window goes while the module is still registered. Left to the members' own destruction,
    // which runs in reverse order of declaration, registered would go before window.
    ~ExampleClient()
    {
        window.reset();
        registered.reset();
        kzSetUiTextSource({});
    }

    // The window as the main window opens it: by class name.
    TExampleNotesForm *open()
    {
        const KzFormEntry *entry = kzFormRegistry().find(QStringLiteral("TExampleNotesForm"));
        if (!entry || entry->kind != KzFormKind::Window)
            return nullptr;
        // Created without a parent, so the unique_ptr is the only owner. The new window is made
        // before reset() deletes an old one; tests that reopen reset the member first, so that two
        // never overlap.
        window.reset(dynamic_cast<TExampleNotesForm *>(entry->create(nullptr)));
        window->resize(760, 520);
        window->show();
        return window.get();
    }

    // Counts in the table itself, not in the window's datasets, so it shows whether a note was
    // really saved.
    qint64 notesInDatabase() const { return folder.db->count(QStringLiteral("select count(*) from ExampleNote")); }

    MessageRecorder messages;
    ClientFolder folder;
    // Declared after folder and before client: the client, which was given this pointer, is
    // destroyed first, and the folder it opened outlives it.
    std::unique_ptr<TDM_DataAccessForm> access;
    std::unique_ptr<TDM_ClientForm> client;
    std::unique_ptr<TExampleNotesForm> window;
    std::optional<KzRegisteredModule> registered;

private:
    // Missing writes no row at all, while 0 writes the class and a group row that grants nothing,
    // so tests can tell the two cases apart. The class id is the name in upper case,
    // rcExampleNotes becoming RCEXAMPLENOTES, and links the two rows.
    static void grant(TestMainDb &db, const QString &rightClass, int bits)
    {
        if (bits == Missing)
            return;
        const QString classId = rightClass.toUpper();
        db.exec(QStringLiteral("insert into Right_Class (Right_Class_ID, Right_Class_Name) values (%1, %2)")
                    .arg(db.p(1), db.p(2)),
                {classId, rightClass});
        db.exec(QStringLiteral("insert into Right_Group (Right_Group_ID, Right_Module_ID, Right_Class_ID, "
                               "Right_Group_RightType) values (%1, %2, %3, %4)")
                    .arg(db.p(1), db.p(2), db.p(3), db.p(4)),
                {QUuid::createUuid().toString(QUuid::WithoutBraces), QString(kzSystemGroupId), classId, bits});
    }
};
