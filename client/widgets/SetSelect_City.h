#pragma once

#include <QString>

#include "client/widgets/LookupForm.h"

// The lookup-list dialog over one level of the country, province and city
// lists: the rows under one parent, new rows filed under it.
class TSetSelect_CityForm : public TLookupForm
{
    Q_OBJECT
public:
    explicit TSetSelect_CityForm(QWidget *AOwner = nullptr);

    // The Lookup_ID of the parent row (a country or a province).
    QString parentid;

    void InitData() override;
    void NewClick() override;
};
