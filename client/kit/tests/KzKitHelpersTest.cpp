/*
 * Checks three helpers that windows are built from: registering forms by class name, attaching a
 * context menu to a grid, and adding the grid commands to a menu. The form test creates each form
 * through its registry entry and counts completions. The menu tests send the view's signal
 * directly or read back the menu's actions, so no mouse is needed.
 */
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include "client/core/KzClientMessages.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzGridCommands.h"
#include "client/testsupport/ErrorRecorder.h"
#include "client/widgets/KzGrid.h"
#include "common/types/KzError.h"

// A registered form in small: it counts its completions.
class TKitHelperForm : public QWidget
{
    Q_OBJECT
public:
    explicit TKitHelperForm(QWidget *owner = nullptr) : QWidget(owner) {}
    void AfterConstruction() { ++completions; }
    int completions = 0;
};

namespace {

// A form registers under its own class name, as a window or a dialog; a
// dialog, and a window asked to, completes as it is made.
TEST(KitHelpers, FormsRegisterUnderTheirClassNameAndCompleteAsTheirKindSays)
{
    KzFormRegistry forms;
    const struct
    {
        std::function<void()> registration;
        KzFormKind kind;
        int completions;
    } cases[] = {
        {[&] { forms.window<TKitHelperForm>(); }, KzFormKind::Window, 0},
        {[&] { forms.window<TKitHelperForm>(KzFormCompletion::AtOnce); }, KzFormKind::Window, 1},
        {[&] { forms.dialog<TKitHelperForm>(); }, KzFormKind::Dialog, 1},
    };
    for (const auto &c : cases) {
        // Each case registers the same class name, so the entry of the previous case has to go
        // first.
        forms.clear();
        c.registration();
        const KzFormEntry *entry = forms.find(QStringLiteral("TKitHelperForm"));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->kind, c.kind);
        // Made without an owner, so the test deletes it.
        std::unique_ptr<QWidget> made(entry->create(nullptr));
        auto *form = qobject_cast<TKitHelperForm *>(made.get());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->completions, c.completions);
    }
}

// The grid's menu opens on a right click after its state ran; a state that
// fails shows its message and no menu.
TEST(KitHelpers, AGridMenuOpensAfterItsStateAndNotWhenTheStateFails)
{
    ErrorRecorder recorder;
    QWidget window;
    auto *grid = new TKzGrid(&window);
    auto *menu = new QMenu(&window);
    menu->addAction(QStringLiteral("item"));
    bool fail = false;
    int prepared = 0;
    // The state callback may throw; the helper is expected to catch the KzError and show its text,
    // as the emit below has no handler of its own.
    kzAttachGridMenu(grid, menu, [&] {
        ++prepared;
        if (fail)
            throw KzError(QStringLiteral("不能打开菜单！"));
    });
    window.show();
    EXPECT_EQ(grid->view()->contextMenuPolicy(), Qt::CustomContextMenu);

    // With the custom policy a right click makes the view emit this signal, so emitting it takes
    // the same path.
    Q_EMIT grid->view()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(menu->isVisible());
    // Hidden again so that the check after the failing state shows that the second request opened
    // nothing.
    menu->hide();

    fail = true;
    Q_EMIT grid->view()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_EQ(prepared, 2);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(recorder.errors, QStringList{QStringLiteral("不能打开菜单！")});
}

TEST(KitHelpers, TheGridCommandsEndAMenuInTheirThreeGroups)
{
    QWidget window;
    // The grid callback returns null: filling the menu must work before there is a grid.
    KzGridCommands commands(&window, {"P", "E", "C", "X", "Y"}, [] { return nullptr; });
    QMenu menu;
    menu.addAction(QStringLiteral("own"));
    commands.addTo(&menu);
    QStringList items;
    // Separators become "|" and the commands show their object names; the menu's own entry has
    // none and shows its text.
    for (QAction *item : menu.actions())
        items << (item->isSeparator()                ? QStringLiteral("|")
                      : item->objectName().isEmpty() ? item->text()
                                                     : item->objectName());
    EXPECT_EQ(items, (QStringList{"own", "|", "P", "E", "|", "C", "|", "X", "Y"}));
}

} // namespace

#include "KzKitHelpersTest.moc"
