#pragma once

#include "client/widgets/KzProgressPopup.h"

// A small borderless progress window with one centred text: the document
// store shows it while a file is stored, the main window while it opens the
// first windows.
class TDocumentProgressForm : public KzProgressPopup
{
    Q_OBJECT

public:
    explicit TDocumentProgressForm(const QString &text, QWidget *parent = nullptr);
};
