#pragma once

// The party windows as the main window opens them: the module registered
// afresh for each test and the window made through the form registry,
// 1280 x 800 and shown.

#include <QTreeWidget>

#include <memory>

#include "PartnersFixture.h"
#include "client/faces/KzFormRegistry.h"
#include "client/kit/KzScriptSteps.h"
#include "client/partners/PartnersModule.h"

template <typename Window>
class PartyWindowFixture : public PartnersFixture
{
protected:
    void prepareSuite() override
    {
        kzFormRegistry().clear();
        kzScriptSteps().removeModule(QStringLiteral("partners"));
        kzRegisterPartnersModule();
    }
    void TearDown() override
    {
        window.reset();
        kzScriptSteps().removeModule(QStringLiteral("partners"));
        kzFormRegistry().clear();
    }

    // The registered window of that class (by default the fixture's own);
    // null when none is registered.
    Window *open(const char *windowClass = Window::staticMetaObject.className())
    {
        const KzFormEntry *entry = kzFormRegistry().find(QString::fromLatin1(windowClass));
        if (!entry || entry->kind != KzFormKind::Window)
            return nullptr;
        window.reset(dynamic_cast<Window *>(entry->create(nullptr)));
        if (!window)
            return nullptr;
        window->resize(1280, 800);
        window->show();
        return window.get();
    }
    // The tree's node of that caption, anywhere in the tree.
    QTreeWidgetItem *node(const QString &caption)
    {
        const auto found = window->KzTreeView1->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    std::unique_ptr<Window> window;
};
