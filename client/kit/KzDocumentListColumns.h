#pragma once

#include <QList>
#include <QString>

#include "client/kit/KzColumnRows.h"

// The read-only columns of the document lists and of their lines, made as
// rows: the sale and purchase lists and their returns build theirs from
// these, so a line column reads the same in every kind.
namespace KzDocumentColumns {

// Numbers and names need more room than the grid's default.
inline constexpr int NumberWidth = 140;
inline constexpr int NameWidth = 160;

// A read-only column of `field` captioned by `captionKey`.
KzColumnRow column(const QString &field, const QString &captionKey, KzGridEditor editor = KzGridEditor::Text);
// A read-only column captioned by the form's key of its field ("<form>_<field>").
KzColumnRow captioned(const QString &form, const QString &field, KzGridEditor editor = KzGridEditor::Text);
// A product's column, captioned by the product window's key of its field.
KzColumnRow product(const QString &field);
// The currency of the row (the system option's field).
KzColumnRow currency();
// The column with a footer (and group footers): the sum, or the count.
KzColumnRow summed(KzColumnRow c, KzSummaryKind kind = KzSummaryKind::Sum);
KzColumnRow wide(KzColumnRow c, int width);

// The lines of a priced document: the product's number, name, type, spec
// and unit; its custom columns and the priced columns (captioned by
// `pricedForm`'s keys) in the order `customFirst` says; the serial numbers
// and the memo.
QList<KzColumnRow> pricedLines(const QString &pricedForm, bool customFirst);

} // namespace KzDocumentColumns
