#pragma once

#include <QVariant>

#include "common/packet/DataPacket.h"

// A PostgreSQL value in text form as the field's type, read the long way
// (through its QVariant, refusing a text that is not a value of the type).
// A result's cells go into their columns straight from the text where they
// can; this is what each of them must hold.
QVariant kzPgTextValue(const KzFieldDef &field, const char *text, int length);
