#pragma once

#include <QString>

// The product's name (the UI-text module's ApplicationName, the program's
// name before it exists).
QString kzApplicationName();

// The shipped help page (help/index.html in the program's resources folder
// or beside the program); empty when it is missing.
QString kzHelpPagePath();
