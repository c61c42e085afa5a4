#pragma once

#include <QList>
#include <QString>

class KzScriptSteps;

// The component names of one kind of document's list window and editor, by
// which the document steps of a scripted run act in them as a user would.
// Each document module adds the row of its window when it registers.
struct KzDocumentWindowRow
{
    // The list window's component name ("SalesManagerForm").
    QString Window;
    // In the list window: the documents' grid, the keyword box and the
    // search button, and the commands of the grid's menu.
    QString ListGrid;
    QString KeywordBox;
    QString SearchButton;
    QString NewCommand;
    QString DeleteCommand;
    QString ReviewCommand;
    QString UnReviewCommand;
    // The state filter doc-find puts on every state before it searches
    // (a window that opens on one state lists a document of another only
    // so); empty: the window has none to set.
    QString StateBox;
    int AllStatesIndex = 0;
    // Fields of the listed rows: key and review flag.
    QString IdField;
    QString ReviewField;
    // The editor's component name and its controls: the party box, the
    // warehouse combo, the add-line command (an action or a button), the
    // number box, the amount box (empty: the document has no amount) and OK.
    // An editor that takes two warehouses (a transfer: from, to) names the
    // second combo and no party box; doc-new then takes the two names.
    QString Editor;
    QString PartyBox;
    QString WarehouseBox;
    QString SecondWarehouseBox;
    QString AddLine;
    QString NumberBox;
    QString TotalBox;
    QString OkButton;
};

// The rows of the document windows the program has.
class KzDocumentWindows
{
public:
    // Adds the row, or replaces the row of the same window.
    void add(const KzDocumentWindowRow &row);
    // Null for a window without a row.
    const KzDocumentWindowRow *find(const QString &window) const;

private:
    QList<KzDocumentWindowRow> m_rows;
};

KzDocumentWindows &kzDocumentWindows();

// Adds the document steps (doc-new, doc-line, doc-save, doc-find, doc-review,
// doc-unreview, doc-delete); they act in the document window the last
// `command` step opened, by its row.
void kzAddDocumentScriptSteps(KzScriptSteps &steps);
// The module the document steps are registered under.
QString kzDocumentStepsModule();
