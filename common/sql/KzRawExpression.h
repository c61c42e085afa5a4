#pragma once

#include <QString>

// Decides whether the text of a raw parameter value (what follows the raw
// marker) is one of the expression shapes our clients produce: column names
// (one "table." qualifier allowed), numbers (also with an exponent), quoted
// literals without backslashes, the arithmetic, comparison and "||"
// operators, commas and balanced brackets, calls of a fixed list of scalar
// functions, "::" casts to a fixed list of types, and the words null, true,
// false, current_date, current_timestamp, case, when, then, else, end, like,
// ilike, is, not, in, between (and/or only inside brackets).
// Refused: ";", comments, double quotes and any other punctuation, parameter
// markers, and every other SQL word (select, union, from, ...), so a raw value
// can never end the condition it stands in or reach another table.
// docs/catalogue.md lists the shapes; widen them here, with a test.
bool kzIsAcceptedRawExpression(const QString &expression);
