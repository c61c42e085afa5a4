#pragma once

// Money written as the tables of the pricing tests write it.

#include "common/types/KzMoney.h"

#include <QString>
#include <gtest/gtest.h>

// The amount `text` spells; a text that is no amount fails the test.
inline KzMoney m(const char *text)
{
    KzMoney value;
    EXPECT_TRUE(KzMoney::fromString(QString::fromLatin1(text), &value)) << text;
    return value;
}
