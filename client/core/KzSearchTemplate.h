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
