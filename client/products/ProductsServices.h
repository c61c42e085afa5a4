#pragma once

#include "client/faces/KzProductsServices.h"

// The products module's side of its face: what the core and the main window
// call of it.
class KzProductsServices : public IKzProductsServices
{
public:
    void CheckProductStateEx(bool IsShowMessage) override;
};
