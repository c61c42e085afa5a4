#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <span>

// The rows of the rights window: each module registers the panels its right
// classes stand in, and the window lays out whatever is registered. The
// classes' rows in the database (Right_Class) are the module's seed; these
// rows only say where each class's check boxes stand and which operations it
// offers.

// The pages of the rights window: the four data pages, then the System page.
namespace KzRightPage {
constexpr int ReadOnly = 0;
constexpr int New = 1;
constexpr int Edit = 2;
constexpr int Delete = 3;
constexpr int System = 4;
constexpr int Count = 5;
} // namespace KzRightPage

// Sets of pages (where a panel stands) and of operations (what a class
// offers): one bit per page.
namespace KzRightOn {
constexpr int ReadOnly = 1 << KzRightPage::ReadOnly;
constexpr int New = 1 << KzRightPage::New;
constexpr int Edit = 1 << KzRightPage::Edit;
constexpr int Delete = 1 << KzRightPage::Delete;
constexpr int System = 1 << KzRightPage::System;
constexpr int ReadNewEdit = ReadOnly | New | Edit;
constexpr int ReadDelete = ReadOnly | Delete;
constexpr int ReadEditDelete = ReadOnly | Edit | Delete;
constexpr int ReadNewDelete = ReadOnly | New | Delete;
constexpr int AllData = ReadNewEdit | Delete;
constexpr int Every = AllData | System;
} // namespace KzRightOn

// One class in a panel; the cells of a panel are its check boxes in order.
struct KzRightCell
{
    const char *name; // "rcCustomersBase"; never with '_', which splits a box name
    // The operations the class offers (KzRightOn bits): a box stands on each
    // page of the panel that is one of them, and each of them needs a panel
    // of its page. 0: every page its panels stand on.
    int offers = 0;
    // False: the boxes exist and carry the stored bits, but are never shown.
    bool shown = true;
    // The caption's UI-text key; "RightForm_" + the name when null.
    const char *captionKey = nullptr;
    // Shown only when the client works through an application server (a
    // class whose use needs one); the bits are kept either way.
    bool serverRoadsOnly = false;
};

// A panel of the rights window, or a module's part of a panel several modules
// fill: its title, the pages it stands on, its place on them, its cells.
struct KzRightPanelRow
{
    int pages; // KzRightOn bits
    // The panel's place on each of its pages, lowest first: the window's
    // order does not depend on the order modules register in. In use: the
    // data pages 10 customers, 20 contacts, 30 what goes with a customer, 40
    // contracts, 50 what goes with a contract, 60 opportunities, 70
    // projects, 80 after-sale, 90 campaigns, 100 office, 110 channels, 120
    // service, 130 suppliers; the System page 10 office, 20 search, 30
    // communication, 40 system, 50 business, 60 import, 70 products, 80
    // reviews, 90 other.
    int rank;
    // A module's part of a shared panel (same pages, rank and title): the
    // parts follow each other by this number.
    int part = 0;
    const char *titleKey;
    std::initializer_list<KzRightCell> cells;
};

// A registered panel part, as the window reads it.
struct KzRightPart
{
    QString module;
    int page = 0;
    int rank = 0;
    int part = 0;
    QString titleKey;
    struct Cell
    {
        QString name;
        int offers = 0;
        bool shown = true;
        QString captionKey;
        bool serverRoadsOnly = false;
    };
    QList<Cell> cells;
};

// The rows every registered module brought.
class KzRightRows
{
public:
    // Adds a module's rows, in place of the rows it registered before. A
    // class standing twice on one page, a class offering an operation it
    // stands in no panel of (or standing only where it offers nothing), two
    // panels on one rank of a page, one panel on two ranks, a part twice
    // are programming errors: std::logic_error naming the class or panel,
    // and nothing of the module's rows is kept.
    void add(const QString &module, std::span<const KzRightPanelRow> rows);
    // Forgets the module's rows (tests register again).
    void removeModule(const QString &module);

    // The parts of one page, in the window's order (rank, then part).
    QList<KzRightPart> page(int page) const;
    // Changes whenever rows are added or removed.
    int generation() const { return m_generation; }

private:
    QList<KzRightPart> m_parts;
    int m_generation = 0;
};

// The process's rows.
KzRightRows &kzRightRows();
