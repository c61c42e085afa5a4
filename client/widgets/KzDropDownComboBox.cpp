/*
 * Runs BeforePopup, when set, before the list opens, so the list shows the items it refilled.
 */
#include "client/widgets/KzDropDownComboBox.h"

#include "client/widgets/KzCommand.h"

void TKzDropDownComboBox::showPopup()
{
    if (BeforePopup)
        kzRunCommand(BeforePopup);
    TKzComboBox::showPopup();
}
