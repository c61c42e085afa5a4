#pragma once

#include "client/widgets/KzProgressPopup.h"

// The office module's small progress window, which the main window shows
// while it opens the first windows.
class TDocumentProgressForm : public KzProgressPopup
{
    Q_OBJECT

public:
    explicit TDocumentProgressForm(const QString &text, QWidget *parent = nullptr);
};
