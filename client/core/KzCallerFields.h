#pragma once

class KzField;
class QString;

// How a picker writes into the fields its caller bound: the caller's dataset
// goes into edit state unless it is editing or inserting already, so the
// caller saves (or cancels) the choice with the rest of its row.

// Writes the value; nothing without a field.
void kzWriteCallerField(KzField *field, const QString &value);
// Clears the field; nothing without a field or while its dataset is closed.
void kzClearCallerField(KzField *field);
