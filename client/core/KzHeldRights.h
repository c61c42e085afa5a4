#pragma once

#include <QString>

// Whether the logged-in group holds the System bit of `rightClass`: what a
// window's grid commands and menu items that need it are shown by. False
// with nobody logged in.
bool kzHoldsSystemRight(const QString &rightClass);
