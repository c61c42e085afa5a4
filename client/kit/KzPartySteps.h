#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzKitCommandNames.h"

class KzScriptRun;
class KzScriptSteps;
class QWidget;

// The component names of a party window (customers, suppliers, channels) by
// which the party steps of a scripted run act in it as a user would. Each
// party module adds the row of its window when it registers.
struct KzPartyWindowRow
{
    // The window's component name ("CustomerManagerForm").
    QString Window;
    // The party list, the keyword box and its search button, the tree and
    // the detail tabs.
    QString ListGrid;
    QString KeywordBox;
    QString SearchButton;
    QString Tree;
    QString Tabs;
    // The registry name of the window's data module and the component name
    // of its detail timer: a step waits while a pending detail load runs.
    QString DataModule;
    QString DetailTimer;
    // The contact and activity tabs' pages and the commands that add to
    // them: a contact in the customer module's ContactEditForm, an activity
    // in its Cust_ActiveEditForm.
    QString ContactTab = QStringLiteral("TabDetailContact");
    QString ActiveTab = QStringLiteral("TabDetailActive");
    QString NewContact = QString::fromLatin1(KzKitCommand::NewContact);
    QString NewActive = QString::fromLatin1(KzKitCommand::NewActive);
};

// The rows of the party windows the program has.
class KzPartyWindows
{
public:
    // Adds the row, or replaces the row of the same window.
    void add(const KzPartyWindowRow &row);
    // Null for a window without a row.
    const KzPartyWindowRow *find(const QString &window) const;
    const QList<KzPartyWindowRow> &rows() const { return m_rows; }

private:
    QList<KzPartyWindowRow> m_rows;
};

KzPartyWindows &kzPartyWindows();

// Adds the party steps (keyword, tree, tab, contact-add, activity-add); they act in the party window the
// last `command` step opened, else in the first open party window by the
// order of the rows.
void kzAddPartyScriptSteps(KzScriptSteps &steps);
// The module the party steps are registered under.
QString kzPartyStepsModule();
