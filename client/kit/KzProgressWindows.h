#pragma once

#include <QString>

#include <memory>

class QDialog;
class QWidget;

// The progress windows a data module shows while it works, made here so the
// data module includes no window.

// The document store's small progress window with its text over `owner`,
// not yet shown.
std::unique_ptr<QDialog> kzMakeDocumentProgress(const QString &text, QWidget *owner = nullptr);

// The busy popup with its text, centred and painted at once.
std::unique_ptr<QDialog> kzPopUpProgress(const QString &text);
// The document store's progress window, centred and painted at once.
std::unique_ptr<QDialog> kzPopUpDocumentProgress(const QString &text);
// A new text for a progress window made above.
void kzSetProgressText(QDialog &progress, const QString &text);
