#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "client/core/KzWhereParams.h"

// A search template: up to six conditions a user saved in the search centre,
// kept as one Lookup row per template and user (FieldName "SearchTemplate",
// FieldValue the owner's User_ID, Entry the template's name, U_Entry the
// text below).
//
// The text is 24 lines joined by CR LF: six blocks of four lines, one block
// per condition row in row order, each written even when its row is empty:
//   1  the comparison, the ordinal of TOperateType
//   2  the field name (empty when the row names no field)
//   3  the value as text, or "DateCustom," and the index of a relative period
//      (KzSearchPeriods.h)
//   4  the condition's type, the ordinal of TSearchConditionType

inline constexpr char kzSearchTemplateFieldName[] = "SearchTemplate";
inline constexpr char kzSearchTemplateRelativeDate[] = "DateCustom,";
inline constexpr int kzSearchTemplateBlockCount = 6;

enum TOperateType {
    OtAmount = 0,      // 等于
    OtNotAmount = 1,   // 不等于
    OtGreaterthan = 2, // 大于
    OtLessthan = 3,    // 小于
    OtLike = 4,        // contains
};

enum TSearchConditionType {
    SctMemo = 0,
    SctString = 1,
    SctDate = 2,
    SctSelect = 3,
    SctBoolean = 4,
    SctImageState = 5,
    SctImageColor = 6,
    SctNumber = 7,
    SctNull = 8,
};

// One block, its four lines as stored.
struct KzSearchTemplateBlock
{
    QString operate;
    QString field;
    QString value;
    QString type;

    friend bool operator==(const KzSearchTemplateBlock &, const KzSearchTemplateBlock &) = default;
};

// The six blocks of a stored text; lines the text lacks read as empty, lines
// after the 24th are ignored. Lines end with CR LF (a bare LF is taken too).
QList<KzSearchTemplateBlock> kzSearchTemplateBlocks(const QString &text);
// The stored text of up to six blocks: always 24 lines joined by CR LF.
QString kzSearchTemplateText(const QList<KzSearchTemplateBlock> &blocks);

// The where-parameters of a template for the customer list of search
// templates, with relative periods counted from `serverDate`. A template
// never becomes SQL: every value is bound (a number as a number, a date as a
// date, texts as texts) and every field must be a plain identifier. A block
// that does not convert (no integer in line 1 or 4, a field that is no plain
// identifier, a value that is no date, number or integer for its type, a
// marked expression) raises KzError with the UI text
// "KzSearchTemplate_ConvertError" naming the block; nothing is returned then.
// Blocks without comparison or value, and relative periods outside 1..10,
// add nothing.
KzWhereParams kzSearchTemplateWhereParams(const QString &text, const QDate &serverDate);

// ------------------------------------------------ the search panel's rules
//
// One condition row of the search panel (TKzSearchPanel) is the same four
// things a template block stores: the comparison, the field expression, the
// value as text and the kind. The panel reads and writes them by the rules
// below; a search turns its rows into where-parameters through the same
// conversion as a stored template (kzSearchConditionWhereParams), so that a
// row never reaches the SQL but as a bound value.

// The comparison's text in the operator list ("等于", "不等于", "大于",
// "小于", "相似"), and back: any other text, the empty one too, reads as
// OtLike.
QString kzOperateText(TOperateType operate);
TOperateType kzOperateTypeOfText(const QString &text);
// The comparisons offered for a kind, in list order (none for SctNull).
QList<TOperateType> kzOperateTypes(TSearchConditionType type);

// The field expression a panel writes for a column: a date column is
// compared by its day, in the form of the database kind (the Jet form when
// `jet`, which leaves the iif's bracket for the value to close); every other
// kind is the column itself.
QString kzSearchFieldExpression(const QString &column, TSearchConditionType type, bool jet);
// The column of a stored expression or bare name, as the panel recovers it
// to choose its field: the Jet form only when `jet`, the SQL Server forms
// otherwise; any other text is taken as it is.
QString kzSearchFieldColumn(const QString &expression, bool jet);

// A day as a panel's value: "yyyy-mm-dd" (the where-builder binds it), or on
// Jet the raw marker with CDate('yyyy-MM-dd') and the bracket that closes the
// field's iif.
QString kzSearchDateValue(const QDate &day, bool jet);
// The day of a stored value: tried in the form of the database kind, then
// in the other; invalid when neither reads.
QDate kzSearchDateOfValue(const QString &value, bool jet);

// A typed number as a panel's value: the raw marker and the text as typed.
// An empty text is no value (empty result); a lone point or a text that is
// no number raises KzError "请输入一个有效的数值！".
QString kzSearchNumberValue(const QString &typed);
// The typed text of a stored number value (the marker dropped).
QString kzSearchNumberText(const QString &value);

// The first and last day of relative period `period` (KzSearchPeriods.h)
// counted from `reference`, as panel values; false for no period.
bool kzSearchPeriodValues(int period, const QDate &reference, bool jet, QString *start, QString *end);

// The where-parameters of condition rows given as blocks (a search's panels
// in order, or a stored template's), by the rule of kzSearchTemplateWhereParams:
// a field may also be a column in one of the day forms above, which becomes
// date(column) so that the where-builder compares the day in the database's
// own way. A block that does not convert raises KzError
// "KzSearchTemplate_ConvertError" naming its 1-based position.
KzWhereParams kzSearchConditionWhereParams(const QList<KzSearchTemplateBlock> &blocks, const QDate &serverDate);
