#pragma once

#include <QString>

class KzStockServices;
class QComboBox;
class TKzGrid;

// The warehouse key a warehouse combo box carries for the warehouse it shows
// (empty when it shows none). Kept with the box, never shown to the user.
QString kzStorageKey(const QComboBox *cb);
void kzSetStorageKey(QComboBox *cb, const QString &key);

// The warehouse pickers of the document editors, over the stock services.
// The boxes' change handlers call back into the picker: it must outlive them
// (the client services module keeps it until the program ends).
class KzStoragePicker
{
public:
    explicit KzStoragePicker(KzStockServices &services) : m_services(services) {}

    // Fills the box with the warehouses the user may use (all of them for
    // the system group) and connects the change handler.
    void FillMuti_Storage(QComboBox *cb);
    // Shows the warehouse of a key without running the change handler; an
    // unknown key (or a warehouse the box does not list) leaves the box
    // without selection and with an empty key.
    void SetStorageNameByID(QComboBox *cb, const QString &AID);
    // The change handler: the box's key becomes that of the warehouse named
    // by its text (empty when none has that name).
    void GetStorageIDByName(QComboBox *cb);
    // Connects the change handler (FillMuti_Storage does it).
    void attach(QComboBox *cb);

private:
    KzStockServices &m_services;
};

// Deletes the selected product lines of a grid from its dataset; nothing is
// saved (the editor saves with the document).
void ProductBatchDelete(KzStockServices &services, TKzGrid &TableView);
