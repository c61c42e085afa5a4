#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <Qt>

#include <initializer_list>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QLayout;
class QWidget;

// Layouts written as data: a window says what stands where, the builder makes
// the Qt layouts. Widgets keep the object names they were given (scripted
// runs, tests and saved grid layouts find them by these); the caption labels
// it makes are named after their UI-text item, so InitUI can caption them by
// name.
//
//   using namespace KzLayouting;
//   m_labels = Column{
//       Row{Field("Label_From", ed_From), Field("Label_To", ed_To), KzComboBox3, Stretch{}},
//       Grid{Field("Label_Price", cxCurrencyEdit5), Field("Label_Agio", cxCurrencyEdit3), br,
//            Field("Label_Memo", span(Edit_Memo, 3))},
//       Row{Stretch{}, KzButton1, KzButton2},
//   }.attachTo(this);
//
// The same nesting gives the same Qt layouts a hand-written constructor
// would make, margins and spacing included: a nested layout has none of its
// own, a top-level one (a window's, a group box's) the style's.
namespace KzLayouting {

class Layout;

// Empty room that grows (a box layout's addStretch): with factor 0 it
// shares the room with the boxes that grow, with more it takes its share
// first.
struct Stretch
{
    int factor = 0;
};
// Fixed room of that many pixels (a box layout's addSpacing).
struct Space
{
    int size = 0;
};
// In a grid: the next items start a new row.
struct Break
{
};
inline constexpr Break br{};
// Nothing at all, for an item a window shows only sometimes
// (`shown ? box : Item(Nothing{})`): it takes no cell and no row, so the
// items after it move up into its place.
struct Nothing
{
};
// A caption label made by the builder, named `name` (its UI-text item).
struct Caption
{
    Caption(const char *name) : name(QString::fromLatin1(name)) {}
    Caption(QString name) : name(std::move(name)) {}
    QString name;
};

// One thing a layout holds: a widget, a ready Qt layout, a nested builder,
// stretch, room, a row break, a caption, or a caption with its field.
class Item
{
public:
    Item(QWidget *widget);
    template <class W>
    Item(const QPointer<W> &widget) : Item(static_cast<QWidget *>(widget.data()))
    {
    }
    Item(QLayout *layout);
    Item(const Layout &layout);
    Item(Stretch stretch);
    Item(Space space);
    Item(Break);
    Item(Caption caption);
    Item(Nothing);

    // The widget this item places; null for a layout, stretch, room.
    QWidget *widget() const { return m_kind == Kind::Widget || m_kind == Kind::Group ? m_widget : nullptr; }

private:
    friend class Layout;
    friend Item stretch(Item item, int factor);
    friend Item span(Item item, int columns, int rows);
    friend Item align(Item item, Qt::Alignment alignment);
    friend Item Field(Item caption, Item field);
    friend Item group(QGroupBox *box, const Layout &inner);

    enum class Kind { Widget, QtLayout, Builder, Stretch, Space, Break, Caption, Field, Group, Nothing };
    Item() = default;
    Kind m_kind = Kind::Widget;
    QWidget *m_widget = nullptr;
    QLayout *m_layout = nullptr;
    std::shared_ptr<const Layout> m_builder;
    QString m_name;
    int m_number = 0;
    int m_stretch = 0;
    int m_rowSpan = 1;
    int m_columnSpan = 1;
    Qt::Alignment m_alignment;
    std::shared_ptr<const std::vector<Item>> m_parts; // a field's caption and box
};

// The item with a stretch factor in its row or column.
Item stretch(Item item, int factor);
// In a grid: the item takes that many columns (and rows).
Item span(Item item, int columns, int rows = 1);
// The item aligned within its cell.
Item align(Item item, Qt::Alignment alignment);
// A caption before its box: two cells of a grid, two items of a row. The
// caption is a name (the builder makes the label) or a widget of the window.
Item Field(Item caption, Item field);
Item Field(const char *caption, Item field);
Item Field(const QString &caption, Item field);
// The group box (already made and named by the window) laid out inside by
// `inner`.
Item group(QGroupBox *box, const Layout &inner);

// A layout of items. Row, Column, Grid and Form are its kinds.
class Layout
{
public:
    // Sets the layout on `widget` and makes everything in it; returns the
    // caption labels it made, in order, for InitUI to caption.
    QList<QLabel *> attachTo(QWidget *widget) const;
    // The Qt layout without a widget yet, for a window that adds it itself;
    // the caption labels are appended to `captions` and owned by `owner`.
    QLayout *create(QWidget *owner, QList<QLabel *> *captions = nullptr) const;

    // Pixels between items; none given: the style's (or the parent's).
    Layout &spacing(int pixels);
    // Pixels around the items; none given: the style's at the top level,
    // none in a nested layout.
    Layout &margins(int left, int top, int right, int bottom);
    Layout &margins(int all) { return margins(all, all, all, all); }
    // The window keeps the size its items ask for and cannot be resized
    // (the layout's fixed size constraint).
    Layout &fixedSize();
    // In a grid: how a column or row shares the room left over.
    Layout &columnStretch(int column, int factor);
    Layout &rowStretch(int row, int factor);
    // In a grid: a new row starts by itself once `columns` cells of a row
    // are taken, so a list of fields reads as it stands; a `br` ends a half
    // row and, at the start of a row, adds no empty one.
    Layout &wrap(int columns);
    // In a grid: the least width of a column.
    Layout &columnMinimumWidth(int column, int pixels);
    // One more item after those it was made with.
    Layout &addItem(Item item);

protected:
    enum class Kind { Row, Column, Grid, Form };
    Layout(Kind kind, std::initializer_list<Item> items) : m_kind(kind), m_items(items) {}

private:
    friend class Item;
    void fill(QLayout *layout, QWidget *owner, QList<QLabel *> *captions) const;
    QLayout *make() const;

    Kind m_kind;
    std::vector<Item> m_items;
    int m_spacing = -1;
    int m_wrap = 0;
    bool m_fixedSize = false;
    int m_margins[4] = {-1, -1, -1, -1};
    QList<QPair<int, int>> m_columnStretch;
    QList<QPair<int, int>> m_rowStretch;
    QList<QPair<int, int>> m_columnMinimumWidth;
};

// Items left to right (QHBoxLayout).
class Row : public Layout
{
public:
    Row(std::initializer_list<Item> items) : Layout(Kind::Row, items) {}
};
// Items top to bottom (QVBoxLayout).
class Column : public Layout
{
public:
    Column(std::initializer_list<Item> items) : Layout(Kind::Column, items) {}
};
// Items in cells left to right, `br` starting the next row (QGridLayout).
class Grid : public Layout
{
public:
    Grid(std::initializer_list<Item> items) : Layout(Kind::Grid, items) {}
};
// A grid with one item or Field a row: captions in the first column, their
// boxes in the second.
class Form : public Layout
{
public:
    Form(std::initializer_list<Item> items) : Layout(Kind::Form, items) {}
};

} // namespace KzLayouting
