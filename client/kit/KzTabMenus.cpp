/*
 * Turns lists of menu command rows into working popup menus. The row helpers fill in
 * KzTabMenuCommand values, and the functions after them read the same rows to build the QMenu, set
 * its captions and pick out the grid command names. No state is kept here: actions are reached by
 * name through the caller's `find`, and conditions, rights and enabling through its hooks.
 */
#include "client/kit/KzTabMenus.h"

#include <QAction>
#include <QMenu>

#include <stdexcept>

#include "client/core/KzUiText.h"
#include "client/kit/KzKitCommandNames.h"
#include "common/dataset/KzDataSet.h"
#include "common/dataset/KzDataSetRoutines.h"
#include "common/dataset/KzField.h"

KzTabMenuCommand kzTabCommand(const char *name, const char *key, KzTabCommandRun run, const char *target)
{
    KzTabMenuCommand c;
    c.name = QString::fromLatin1(name);
    c.captionKey = QString::fromLatin1(key);
    c.run = run;
    if (target)
        c.target = QString::fromLatin1(target);
    return c;
}

KzTabMenuCommand kzAfterSeparator(KzTabMenuCommand command)
{
    command.separatorBefore = true;
    return command;
}

KzTabMenuCommand kzViewCaption(KzTabMenuCommand command, const char *viewKey)
{
    command.viewCaptionKey = QString::fromLatin1(viewKey);
    return command;
}

QList<KzTabMenuCommand> kzGridMenuCommands(const QString &suffix, const char *printKey, const char *exportKey,
                                           const QString &columnsName)
{
    using Run = KzTabCommandRun;
    // The joined names are held in QByteArray variables because kzTabCommand takes plain char
    // pointers; it copies them into QStrings, so they need to live only until the list is built.
    const auto named = [&](const char *prefix) { return (QString::fromLatin1(prefix) + suffix).toLatin1(); };
    const QByteArray print = named(KzKitCommand::PrintStem), exportName = named(KzKitCommand::ExportStem),
                     columns = columnsName.isEmpty() ? named(KzKitCommand::SetGridStem) : columnsName.toLatin1(),
                     expand = named(KzKitCommand::FullExpandStem), collapse = named(KzKitCommand::FullCollapseStem);
    return {kzAfterSeparator(kzTabCommand(print.constData(), printKey, Run::Print)),
            kzTabCommand(exportName.constData(), exportKey, Run::Export),
            kzAfterSeparator(kzTabCommand(columns.constData(), "MainForm_ShowColumn", Run::Columns)),
            kzTabCommand(expand.constData(), "MainForm_FullExpand", Run::Expand),
            kzTabCommand(collapse.constData(), "MainForm_FullCollapse", Run::Collapse)};
}

// Sorts the commands by what they run, not by name. If two commands share a run value, the later
// one gives the name.
KzGridCommands::Names kzGridCommandNames(const QList<KzTabMenuCommand> &commands)
{
    using Run = KzTabCommandRun;
    KzGridCommands::Names names;
    for (const KzTabMenuCommand &c : commands) {
        switch (c.run) {
        case Run::Print: names[KzGridCommands::Print] = c.name; break;
        case Run::Export: names[KzGridCommands::Export] = c.name; break;
        case Run::Columns: names[KzGridCommands::Columns] = c.name; break;
        case Run::Expand: names[KzGridCommands::Expand] = c.name; break;
        case Run::Collapse: names[KzGridCommands::Collapse] = c.name; break;
        default: break;
        }
    }
    return names;
}

// Every set bit must hold, so conditions of 0 hold for any dataset.
bool kzMenuStateHolds(const KzDataSet &ds, const KzDataSet &windowList, const QString &reviewField, unsigned conditions)
{
    if ((conditions & KzMenuState::Open) && !ds.Active())
        return false;
    if ((conditions & KzMenuState::Rows) && !kzHasRows(ds))
        return false;
    if ((conditions & KzMenuState::CustomerRows) && !kzHasRows(windowList))
        return false;
    if ((conditions & KzMenuState::NotInserting) && ds.State() == KzDataSetState::Insert)
        return false;
    // A closed dataset, a missing field, no row or a null value all count as not reviewed. So
    // NotReviewed (0x08) alone also holds on an empty dataset; a rule that needs a row adds Rows,
    // giving 0x0A.
    if (conditions & (KzMenuState::Reviewed | KzMenuState::NotReviewed)) {
        const KzField *review = reviewField.isEmpty() || !ds.Active() ? nullptr : ds.FindField(reviewField);
        const bool reviewed = review && kzHasRows(ds) && !review->IsNull() && review->AsBoolean();
        if ((conditions & KzMenuState::Reviewed) && !reviewed)
            return false;
        if ((conditions & KzMenuState::NotReviewed) && reviewed)
            return false;
    }
    // Text made only of blanks counts as no recorded call, like a null value or a missing field.
    if (conditions & KzMenuState::RecordedCall) {
        const KzField *record = ds.Active() ? ds.FindField(QStringLiteral("Shorthand_Record_ID")) : nullptr;
        if (!record || !kzHasRows(ds) || record->IsNull() || record->AsString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void kzApplyMenuStateRules(const QList<KzMenuStateEntry> &rules, const KzMenuStateHooks &hooks, bool narrowing)
{
    // Rules run in list order. When two set rules name the same command, the later result stands,
    // while narrowing rules can come in any order because they only ever switch off.
    for (const KzMenuStateEntry &rule : rules) {
        bool on = hooks.holds(rule.conditions);
        // Rights are asked only while the rule still holds; the first refusal ends the questions.
        for (const KzRightNeed &need : rule.rights) {
            if (!on)
                break;
            on = hooks.right(need);
        }
        // A narrowing rule that holds must not touch its commands, or it would enable again what
        // an earlier rule had disabled.
        if (narrowing && on)
            continue;
        for (const QString &name : rule.commands)
            hooks.setEnabled(name, on);
    }
}

QMenu *kzBuildTabMenu(QWidget *parent, const QString &name, const QList<KzTabMenuCommand> &commands,
                      const std::function<QAction *(const QString &)> &find)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(name);
    for (const KzTabMenuCommand &c : commands) {
        if (c.separatorBefore && !menu->isEmpty())
            menu->addSeparator();
        QAction *action = find(c.name);
        // A missing action stops a debug build here; where asserts are compiled out, the command
        // is left out of the menu.
        Q_ASSERT(action);
        if (action)
            menu->addAction(action);
    }
    return menu;
}

void kzSetTabMenuCaptions(const QList<KzTabMenuCommand> &commands,
                          const std::function<QAction *(const QString &)> &find, bool reviewed, const QString &kind)
{
    for (const KzTabMenuCommand &c : commands) {
        QAction *action = find(c.name);
        if (!action)
            continue;
        // The kind goes into the key before the text is looked up, so each kind has its own UI
        // text: a key "Show%1" with the kind "Contact" looks up "ShowContact".
        QString key = reviewed && !c.viewCaptionKey.isEmpty() ? c.viewCaptionKey : c.captionKey;
        if (key.contains(QLatin1String("%1")))
            key = key.arg(kind);
        action->setText(kzUiText(key));
    }
}

void kzFailUnknownTabMenuOperation(const QString &name)
{
    // This must throw on every path: kzTabMenuOperation has no return value after calling it.
    throw std::logic_error("tab menu command " + name.toStdString() + " has no operation");
}
