#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include "client/widgets/KzGridColumn.h"

class KzDataSet;
class QWidget;
class TKzGrid;

// What a column does beyond showing its field.
enum class KzColumnKind {
    Plain,
    ActivityState,  // image drop-down of the four states
    ActivityColor,  // image drop-down of the event labels
    ModulePickList, // a drop-down the window fills itself (the customer's contact names)
    Sex,            // the two sexes
    Percent,        // "10%" to "90%"
    UserNames,      // every user's name
    MoneyTypes,     // the lines of the option MoneyTypeList
    DocumentSize,   // bytes shown as KB or MB
};

// One column of a module's grid, the same for its list, its detail tabs and
// its other windows: the field, its caption's UI-text key, how it edits,
// and what sets it apart from a plain text column.
struct KzColumnRow
{
    QString field = {};
    QString captionKey = {};
    KzGridEditor editor = KzGridEditor::Text;
    bool readOnly = false;
    bool visible = true;
    int width = 0; // 0: the grid's default
    int maxLength = 0;
    QString lookupKey = {}; // "BE_" key of a lookup button
    QString displayFormat = {};
    KzSummaryKind footer = KzSummaryKind::None;
    KzColumnKind kind = KzColumnKind::Plain;
};

// The field of the system option that names the currency of a row; its
// columns go when the option UseMoneyType is off.
inline constexpr const char *kzMoneyTypeField = "CurrencyFormat";

// What the window supplies to the columns it makes: the handler of the
// lookup buttons (by "BE_" key) and the filling of its own drop-downs.
struct KzColumnHandlers
{
    std::function<void(TKzGrid *grid, const QString &lookupKey)> lookup;
    KzGridColumnHandler modulePickList;
};

// Adds the column to the grid (caption left empty: captions come with the
// window's UI texts, kzSetColumnCaptions).
KzGridColumn &kzAddColumnFromRow(TKzGrid *grid, const KzColumnRow &columnRow, const KzColumnHandlers &handlers = {});
// The captions from the UI texts (a row without a caption key keeps its
// column's); with `dropMoneyTypes` the money-type columns go.
void kzSetColumnCaptions(TKzGrid *grid, const QList<KzColumnRow> &columnRows, bool dropMoneyTypes = false);
// The group footers of the grid follow its footer: counts and sums per group
// too, as the rows' footers say.
void kzSetGroupSums(TKzGrid *grid, const QList<KzColumnRow> &columnRows);
// A window's read-only list grid made from its column rows: footers and group
// sums as the rows say, no new-item row; `viewName` names its stored layout.
TKzGrid *kzMakeListGrid(QWidget *owner, const QString &objectName, const QString &viewName,
                        const QList<KzColumnRow> &columnRows);
// Shows the values of the activity state and colour and of document sizes
// as their kinds say; other columns show as the grid shows them.
void kzShowRowDisplayTexts(TKzGrid *grid, const QList<KzColumnRow> &columnRows);

// A document size in bytes as the grid shows it: 1024 to 1048575 in KB,
// 1048576 to 1073741823 in MB (two decimals), others as stored.
QString kzDocumentSizeText(const QVariant &size);
