#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// What other modules call of the suppliers and channels module: the dialog
// that sets one column over many rows of a grid. The module installs it;
// until then the program installs its placeholder dialog, and without any
// installed dialog the call does nothing.
namespace KzPartnersServices {

struct BatchUpdateRequest
{
    // The grid whose visible, editable columns the dialog offers.
    QWidget *GridView = nullptr;
    // Fields never offered.
    QStringList DeleteFieldList;
    QString UpdateTableName;
    QString PrimaryKey;
};

using BatchUpdateFn = std::function<void(const BatchUpdateRequest &request)>;
void setBatchUpdateDialog(BatchUpdateFn fn);
// Shows the dialog modally; errors of the dialog pass on.
void ShowBatchUpdate(const BatchUpdateRequest &request);

} // namespace KzPartnersServices
