#pragma once

#include <functional>

#include "client/widgets/TSetForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The name of a channel region, new or renamed. OK hands the typed name to
// Save (the data module stores it under the region's parent, or refuses an
// empty or taken name with its message and the dialog stays open); after a
// stored name Successed is true and the dialog closes.
class TSetChannelRegionForm : public TSetForm
{
    Q_OBJECT
public:
    explicit TSetChannelRegionForm(QWidget *AOwner = nullptr);

    void InitUI() override;
    void KzButton1Click();

    // Stores the name; raises to keep the dialog open.
    std::function<void(const QString &name)> Save;
    bool Successed = false;

    QLabel *KzLabel1 = nullptr;
    QLineEdit *RegionEdit = nullptr;
    QPushButton *KzButton1 = nullptr; // OK
    QPushButton *KzButton2 = nullptr; // Cancel
};
