/*
 * Turns a tree of Items into nested Qt layouts. The Item constructors and free functions only
 * record what is wanted; the layouts and caption labels are made later, when attachTo or create
 * runs make for the empty layout and then fill for its contents. A nested builder or group box
 * sends fill down one level, with the same caption list handed along, so labels are collected
 * depth first in the order the items were written.
 */
#include "client/widgets/KzLayouting.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include <functional>

namespace KzLayouting {

Item::Item(QWidget *widget) : m_kind(Kind::Widget), m_widget(widget)
{
}
Item::Item(QLayout *layout) : m_kind(Kind::QtLayout), m_layout(layout)
{
}
// Copies the builder as a plain Layout, which loses nothing: Row, Column, Grid and Form add no
// fields and their kind is in m_kind. Copies of the item then share that one const builder.
Item::Item(const Layout &layout) : m_kind(Kind::Builder), m_builder(std::make_shared<Layout>(layout))
{
}
Item::Item(Stretch stretch) : m_kind(Kind::Stretch), m_number(stretch.factor)
{
}
Item::Item(Space space) : m_kind(Kind::Space), m_number(space.size)
{
}
Item::Item(Break) : m_kind(Kind::Break)
{
}
Item::Item(Nothing) : m_kind(Kind::Nothing)
{
}
Item::Item(Caption caption) : m_kind(Kind::Caption), m_name(std::move(caption.name))
{
}

// Works on its own copy and returns it, so the item passed in keeps its old factor. Box layouts
// read the factor; cells of a grid do not.
Item stretch(Item item, int factor)
{
    item.m_stretch = factor;
    return item;
}

Item span(Item item, int columns, int rows)
{
    item.m_columnSpan = columns;
    item.m_rowSpan = rows;
    return item;
}

Item align(Item item, Qt::Alignment alignment)
{
    item.m_alignment = alignment;
    return item;
}

// Stretch, span and alignment are read from the two parts, not from the Field item around them, so
// set them on the box: Field("Label_Memo", span(Edit_Memo, 3)).
Item Field(Item caption, Item field)
{
    Item item;
    item.m_kind = Item::Kind::Field;
    item.m_parts = std::make_shared<const std::vector<Item>>(std::vector<Item>{std::move(caption), std::move(field)});
    return item;
}

Item Field(const char *caption, Item field)
{
    return Field(Item(Caption(caption)), std::move(field));
}

Item Field(const QString &caption, Item field)
{
    return Field(Item(Caption(caption)), std::move(field));
}

// Starts as a widget item, so the box itself is placed like any other widget, and adds the builder
// that fill needs for its inside.
Item group(QGroupBox *box, const Layout &inner)
{
    Item item(static_cast<QWidget *>(box));
    item.m_kind = Item::Kind::Group;
    item.m_builder = std::make_shared<Layout>(inner);
    return item;
}

// ---------------------------------------------------------------- Layout

Layout &Layout::spacing(int pixels)
{
    m_spacing = pixels;
    return *this;
}

Layout &Layout::margins(int left, int top, int right, int bottom)
{
    m_margins[0] = left;
    m_margins[1] = top;
    m_margins[2] = right;
    m_margins[3] = bottom;
    return *this;
}

Layout &Layout::columnStretch(int column, int factor)
{
    m_columnStretch.append({column, factor});
    return *this;
}

Layout &Layout::rowStretch(int row, int factor)
{
    m_rowStretch.append({row, factor});
    return *this;
}

Layout &Layout::fixedSize()
{
    m_fixedSize = true;
    return *this;
}

Layout &Layout::wrap(int columns)
{
    m_wrap = columns;
    return *this;
}

Layout &Layout::columnMinimumWidth(int column, int pixels)
{
    m_columnMinimumWidth.append({column, pixels});
    return *this;
}

Layout &Layout::addItem(Item item)
{
    m_items.push_back(std::move(item));
    return *this;
}

QLayout *Layout::make() const
{
    QLayout *layout = nullptr;
    switch (m_kind) {
    case Kind::Row: layout = new QHBoxLayout; break;
    case Kind::Column: layout = new QVBoxLayout; break;
    case Kind::Grid:
    case Kind::Form: layout = new QGridLayout; break;
    }
    // -1 means never set and leaves the spacing to Qt; 0 is a real value and is applied.
    if (m_spacing >= 0)
        layout->setSpacing(m_spacing);
    // The left margin alone decides whether all four are applied.
    if (m_margins[0] >= 0)
        layout->setContentsMargins(m_margins[0], m_margins[1], m_margins[2], m_margins[3]);
    if (m_fixedSize)
        layout->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

QList<QLabel *> Layout::attachTo(QWidget *widget) const
{
    QList<QLabel *> captions;
    QLayout *layout = make();
    // Installed first, so that every widget and nested layout is parented
    // to the window as it is added.
    widget->setLayout(layout);
    fill(layout, widget, &captions);
    return captions;
}

// The returned layout has no parent yet, so the caller must add it to a layout or widget. Labels
// are children of `owner` from the start.
QLayout *Layout::create(QWidget *owner, QList<QLabel *> *captions) const
{
    QLayout *layout = make();
    fill(layout, owner, captions);
    return layout;
}

namespace {

// What one item stands for once made: a widget, a layout or neither.
struct Made
{
    QWidget *widget = nullptr;
    QLayout *layout = nullptr;
};

} // namespace

// Expects the layout that make() built for this same builder, since m_kind and the cast below must
// agree with its class.
void Layout::fill(QLayout *layout, QWidget *owner, QList<QLabel *> *captions) const
{
    const auto make = [owner, captions](const Item &item) -> Made {
        switch (item.m_kind) {
        case Item::Kind::Widget: return {item.m_widget, nullptr};
        case Item::Kind::QtLayout: return {nullptr, item.m_layout};
        case Item::Kind::Builder: return {nullptr, item.m_builder->create(owner, captions)};
        case Item::Kind::Caption: {
            auto *label = new QLabel(owner);
            label->setObjectName(item.m_name);
            // Without a list the label is still made and owned, only not reported.
            if (captions)
                captions->append(label);
            return {label, nullptr};
        }
        case Item::Kind::Group: {
            // The same order as in attachTo: the inner layout is set on the box before it is
            // filled, and the box, not the window, owns the labels inside it.
            QLayout *inner = item.m_builder->make();
            item.m_widget->setLayout(inner);
            item.m_builder->fill(inner, item.m_widget, captions);
            return {item.m_widget, nullptr};
        }
        default: return {};
        }
    };

    if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
        // A std::function because it calls itself: a Field is unpacked into its parts, which pass
        // through the same switch.
        std::function<void(const Item &)> add = [&](const Item &item) {
            switch (item.m_kind) {
            case Item::Kind::Stretch: box->addStretch(item.m_number); return;
            case Item::Kind::Space: box->addSpacing(item.m_number); return;
            case Item::Kind::Break:
            case Item::Kind::Nothing: return;
            case Item::Kind::Field:
                for (const Item &part : *item.m_parts)
                    add(part);
                return;
            default: break;
            }
            const Made made = make(item);
            if (made.widget)
                box->addWidget(made.widget, item.m_stretch, item.m_alignment);
            else if (made.layout)
                box->addLayout(made.layout, item.m_stretch);
        };
        for (const Item &item : m_items)
            add(item);
        return;
    }

    // make() builds a QGridLayout for both kinds that are left, so the cast needs no check.
    auto *grid = static_cast<QGridLayout *>(layout);
    int row = 0;
    int column = 0;
    const auto place = [&](const Item &item) {
        const Made made = make(item);
        if (made.widget)
            grid->addWidget(made.widget, row, column, item.m_rowSpan, item.m_columnSpan, item.m_alignment);
        else if (made.layout)
            grid->addLayout(made.layout, row, column, item.m_rowSpan, item.m_columnSpan, item.m_alignment);
        // The column moves on even when nothing was placed, so a null widget leaves an empty cell,
        // where a Nothing item in the list leaves none.
        column += item.m_columnSpan;
    };
    for (const Item &item : m_items) {
        switch (item.m_kind) {
        case Item::Kind::Break:
            // Wrapping has already begun this row, so a break here would leave an empty one.
            // Without wrap, two breaks in a row do skip a row.
            if (m_wrap > 0 && column == 0)
                continue;
            ++row;
            column = 0;
            continue;
        // `continue` also passes over the row step below; otherwise a Nothing in a Form would use
        // up a row.
        case Item::Kind::Nothing: continue;
        case Item::Kind::Stretch:
        // In a grid both simply skip one cell; the factor or size is not used.
        case Item::Kind::Space: ++column; break;
        case Item::Kind::Field:
            for (const Item &part : *item.m_parts)
                place(part);
            break;
        default: place(item); break;
        }
        // Tested after the whole item, so a Field is never split. With wrap(4) two plain Fields
        // fill columns 0 to 3, the column reaches 4 and the next item starts a new row. An item
        // whose span passes the limit keeps its span and ends the row.
        if (m_kind == Kind::Form || (m_wrap > 0 && column >= m_wrap)) {
            ++row;
            column = 0;
        }
    }
    // Reached for grids only, as box layouts have returned above. Pairs are applied in the order
    // given, so the last one for a column or row wins.
    for (const auto &[c, factor] : m_columnStretch)
        grid->setColumnStretch(c, factor);
    for (const auto &[r, factor] : m_rowStretch)
        grid->setRowStretch(r, factor);
    for (const auto &[c, pixels] : m_columnMinimumWidth)
        grid->setColumnMinimumWidth(c, pixels);
}

} // namespace KzLayouting
