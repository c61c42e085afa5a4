#pragma once

#include <functional>

#include "client/widgets/KzControls.h"

// A drop-down that refills its items each time its list opens (the user
// names, a party's contacts: lists that change while a dialog is open).
class TKzDropDownComboBox : public TKzComboBox
{
    Q_OBJECT
public:
    explicit TKzDropDownComboBox(QWidget *parent = nullptr) : TKzComboBox(parent) {}
    std::function<void()> BeforePopup;
    void showPopup() override;
};
