#include <QAction>
#include <QObject>

#include <gtest/gtest.h>

#include <stdexcept>

#include "client/core/KzClientMessages.h"
#include "client/core/KzUiText.h"
#include "client/kit/KzModuleCommands.h"
#include "client/testsupport/ErrorRecorder.h"
#include "common/types/KzError.h"

namespace {

// A module's data module in small: three operations, one of which fails.
class SampleModule : public QObject
{
public:
    QStringList runs;
    void NewItem() { runs << QStringLiteral("NewItem"); }
    void EditItem() { runs << QStringLiteral("EditItem"); }
    void DeleteItem() { throw KzError(QStringLiteral("不能删除！")); }
};

std::string failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

TEST(ModuleCommands, EveryRowMakesItsActionUnderItsCategoryAndRunsItsOperation)
{
    ErrorRecorder recorder;
    SampleModule module;
    KzModuleCommands commands;
    using M = SampleModule;
    commands.create<M>(&module,
                       {{"Item", "NewItem", &M::NewItem},
                        {"Item", "EditItem", &M::EditItem},
                        {"Other", "DeleteItem", &M::DeleteItem}});

    ASSERT_EQ(commands.actions().size(), 3);
    const struct
    {
        const char *name;
        const char *category;
    } rows[] = {{"NewItem", "Item"}, {"EditItem", "Item"}, {"DeleteItem", "Other"}};
    for (int i = 0; i < 3; ++i) {
        QAction *action = commands.find(QString::fromLatin1(rows[i].name));
        ASSERT_NE(action, nullptr) << rows[i].name;
        EXPECT_EQ(action, commands.actions()[i]) << "the table's order";
        EXPECT_EQ(action->parent(), &module);
        EXPECT_EQ(action->property("category").toString(), QString::fromLatin1(rows[i].category));
    }
    EXPECT_EQ(commands.find(QStringLiteral("newitem")), nullptr) << "names are exact";
    EXPECT_EQ(commands.find(QStringLiteral("Unknown")), nullptr);

    commands.find(QStringLiteral("EditItem"))->trigger();
    commands.find(QStringLiteral("NewItem"))->trigger();
    EXPECT_EQ(module.runs, (QStringList{QStringLiteral("EditItem"), QStringLiteral("NewItem")}));
    // A failing operation shows its message; the command stays usable.
    commands.find(QStringLiteral("DeleteItem"))->trigger();
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("不能删除！")});
    commands.find(QStringLiteral("NewItem"))->trigger();
    EXPECT_EQ(module.runs.size(), 3);
}

// A row whose operation another part owns waits for it; a part joining a
// name the table lacks, or the table left with a row nobody joined, fails at
// start with the name instead of a menu item that silently does nothing.
TEST(ModuleCommands, AnOperationThatIsNotThereFailsWithTheCommandsName)
{
    SampleModule module;
    KzModuleCommands commands;
    using M = SampleModule;
    commands.create<M>(&module, {{"Item", "NewItem", &M::NewItem}, {"Other", "ShareItem"}, {"", "GroupItems"}});
    ASSERT_NE(commands.find(QStringLiteral("ShareItem")), nullptr);

    std::string failure = failureOf([&] { commands.requireOperations(); });
    EXPECT_NE(failure.find("ShareItem"), std::string::npos) << failure;
    EXPECT_NE(failure.find("GroupItems"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("NewItem"), std::string::npos) << failure;

    QObject window;
    int shares = 0;
    commands.join(QStringLiteral("ShareItem"), &window, [&shares] { ++shares; });
    failure = failureOf([&] { commands.requireOperations(); });
    EXPECT_EQ(failure.find("ShareItem"), std::string::npos) << failure;
    EXPECT_NE(failure.find("GroupItems"), std::string::npos) << failure;
    commands.join(QStringLiteral("GroupItems"), &window, [] {});
    EXPECT_EQ(failureOf([&] { commands.requireOperations(); }), std::string());
    commands.find(QStringLiteral("ShareItem"))->trigger();
    EXPECT_EQ(shares, 1);

    // Joining what the table does not list, or a row with its own operation.
    failure = failureOf([&] { commands.join(QStringLiteral("ShareItems"), &window, [] {}); });
    EXPECT_NE(failure.find("ShareItems"), std::string::npos) << failure;
    failure = failureOf([&] { commands.join(QStringLiteral("NewItem"), &window, [] {}); });
    EXPECT_NE(failure.find("NewItem"), std::string::npos) << failure;
    EXPECT_TRUE(module.runs.isEmpty());
}

TEST(ModuleCommands, ANameListedTwiceFailsWithTheName)
{
    SampleModule module;
    KzModuleCommands commands;
    using M = SampleModule;
    const std::string failure = failureOf([&] {
        commands.create<M>(&module, {{"Item", "NewItem", &M::NewItem}, {"Other", "NewItem", &M::EditItem}});
    });
    EXPECT_NE(failure.find("NewItem"), std::string::npos) << failure;
}

// A window made again over the same module joins again; the commands then
// run the new window's operation once, not the gone window's.
TEST(ModuleCommands, ANewWindowJoinsAgainAndTheOldOnesOperationGoesWithIt)
{
    SampleModule module;
    KzModuleCommands commands;
    commands.create<SampleModule>(&module, {{"Other", "ShareItem"}});
    int first = 0, second = 0;
    {
        QObject window;
        commands.join(QStringLiteral("ShareItem"), &window, [&first] { ++first; });
        commands.find(QStringLiteral("ShareItem"))->trigger();
    }
    QObject window;
    commands.join(QStringLiteral("ShareItem"), &window, [&second] { ++second; });
    commands.find(QStringLiteral("ShareItem"))->trigger();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

// A window's table: its menu items forward to the data module's commands by
// name, run a callable of their own, or run a member; captions come from
// their keys.
TEST(ModuleCommands, AWindowsRowsForwardToTheDataModuleRunCallablesAndTakeTheirCaptions)
{
    ErrorRecorder recorder;
    SampleModule module;
    KzModuleCommands moduleCommands;
    using M = SampleModule;
    moduleCommands.create<M>(&module, {{"Item", "NewItem", &M::NewItem}, {"Item", "DeleteItem", &M::DeleteItem}});

    QObject window;
    int views = 0;
    KzModuleCommands windowCommands;
    windowCommands.create<QObject>(&window,
                                   {
                                       {.name = "Menu_Add", .captionKey = "Caption_Add", .forward = "NewItem"},
                                       {.name = "Menu_Delete", .forward = "DeleteItem"},
                                       {.name = "ViewItem", .run = [&views] { ++views; }},
                                   });
    // Until the data module is given, the forwarding rows are still open.
    std::string failure = failureOf([&] { windowCommands.requireOperations(); });
    EXPECT_NE(failure.find("Menu_Add"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("ViewItem"), std::string::npos) << failure;

    windowCommands.forwardTo(&window, moduleCommands);
    EXPECT_EQ(failureOf([&] { windowCommands.requireOperations(); }), std::string());
    windowCommands.find(QStringLiteral("Menu_Add"))->trigger();
    windowCommands.find(QStringLiteral("ViewItem"))->trigger();
    windowCommands.find(QStringLiteral("Menu_Delete"))->trigger();
    EXPECT_EQ(module.runs, QStringList{QStringLiteral("NewItem")});
    EXPECT_EQ(views, 1);
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("不能删除！")}) << "the data module's failure shows once";
    // Given the data module again (a new login), a row still runs it once.
    windowCommands.forwardTo(&window, moduleCommands);
    windowCommands.find(QStringLiteral("Menu_Add"))->trigger();
    EXPECT_EQ(module.runs, (QStringList{QStringLiteral("NewItem"), QStringLiteral("NewItem")}));

    kzSetUiTextSource([](const QString &key) { return QStringLiteral("«%1»").arg(key); });
    windowCommands.setCaptions();
    kzSetUiTextSource({});
    EXPECT_EQ(windowCommands.find(QStringLiteral("Menu_Add"))->text(), QStringLiteral("«Caption_Add»"));
    EXPECT_EQ(windowCommands.find(QStringLiteral("ViewItem"))->text(), QString()) << "no key, no caption";
}

// A row forwarding to an operation the data module lacks fails the start
// with both names, before any connection is made.
TEST(ModuleCommands, ARowForwardingToAnUnknownOperationFailsWithItsName)
{
    SampleModule module;
    KzModuleCommands moduleCommands;
    moduleCommands.create<SampleModule>(&module, {{"Item", "NewItem", &SampleModule::NewItem}});
    QObject window;
    KzModuleCommands windowCommands;
    windowCommands.create<QObject>(
        &window, {{.name = "Menu_Add", .forward = "NewItem"}, {.name = "Menu_Edit", .forward = "EditItems"}});
    const std::string failure = failureOf([&] { windowCommands.forwardTo(&window, moduleCommands); });
    EXPECT_NE(failure.find("Menu_Edit"), std::string::npos) << failure;
    EXPECT_NE(failure.find("EditItems"), std::string::npos) << failure;
    windowCommands.find(QStringLiteral("Menu_Add"))->trigger();
    EXPECT_TRUE(module.runs.isEmpty()) << "nothing connected on a failed start";
}

} // namespace
