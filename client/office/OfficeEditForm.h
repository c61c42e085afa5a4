#pragma once

#include "client/widgets/TSetForm.h"

class KzDataSet;
class QHBoxLayout;
class QLabel;
class QPushButton;

// What the service and work plan dialogs share: OK and Cancel at the bottom
// right (OK runs DoAction as a command, a failure keeps the dialog open;
// Cancel rejects), caption labels captioned from their UI-text items by
// InitUI, and whether OK saved.
class TOfficeEditForm : public TSetForm
{
    Q_OBJECT

public:
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

    bool Saved() const { return m_saved; }

protected:
    using TSetForm::TSetForm;

    // Makes OK and Cancel; after the boxes, so that Tab reaches them last.
    void makeButtons();
    // OK and Cancel, right-aligned in a row.
    QHBoxLayout *buttonRow() const;
    // A caption label that setCaptions captions with the UI text `key`.
    QLabel *captionLabel(const char *key);
    // The window title, every caption label, OK and Cancel.
    void setCaptions(const char *titleKey, const char *okKey, const char *cancelKey);
    // After a save: marked saved, closed with OK.
    void acceptSaved();
    // Closing: what is unsaved of an open list is undone.
    static void discardUnsaved(KzDataSet &rows);

private:
    bool m_saved = false;
};
