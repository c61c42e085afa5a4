#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// How a grid column edits its cell in place.
enum class KzGridEditor {
    Text,         // one line; maxLength when set
    Memo,         // a pop-up text box of 500 x 400 (maxLength when set)
    Check,        // a check mark (Boolean fields)
    Date,         // a date box with a calendar
    Money,        // money: shown and edited by the money formats
    LookupButton, // text with a small button that calls the column's lookup handler
    ImageCombo,   // a drop-down of items with images, storing each item's value
    PickList,     // a drop-down of texts, typing allowed
    Digits        // digits only
};

// Summary of a column in the footer or in the footers of groups.
enum class KzSummaryKind { None, Count, Sum, Min, Max, Average };

struct KzGridImageItem
{
    QIcon icon;
    QString text;
    QVariant value;
};

class TKzGrid;
struct KzGridColumn;
using KzGridColumnHandler = std::function<void(KzGridColumn &column)>;

// One column of a grid, bound to a field of the grid's dataset by name. The
// grid owns its columns; they are made and removed at run time.
struct KzGridColumn
{
    QString name;      // component name, stored in layouts ("Column_Cust_Name")
    QString fieldName; // the dataset field shown
    QString caption;
    bool visible = true;
    int width = 100;
    bool readOnly = false;
    KzGridEditor editor = KzGridEditor::Text;
    int maxLength = 0;                 // Text, Memo, LookupButton: 0 for no limit
    QString displayFormat;             // numbers and money; empty: the value's plain text
    QString editFormat;                // money in the editor
    QStringList pickList;              // PickList
    QList<KzGridImageItem> imageItems; // ImageCombo
    // Called as a drop-down opens (PickList, ImageCombo) so the lists can be
    // rebuilt, and by the button of a LookupButton column.
    KzGridColumnHandler onPopup;
    KzGridColumnHandler onButtonClick;

    // Whether the header offers this column's filter drop-down (the grid's
    // own switch must be on as well); the filter dialog reaches it either way.
    bool filterDropDown = true;

    KzSummaryKind footerSummary = KzSummaryKind::None;
    KzSummaryKind groupSummary = KzSummaryKind::None;

    // Order state: position in the sort (-1: not sorted) and in the grouping.
    int sortIndex = -1;
    bool descending = false;
    int groupIndex = -1;

    // Whether the column edits money (the money formats apply to it).
    bool isCurrency() const { return editor == KzGridEditor::Money; }
};
