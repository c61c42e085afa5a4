#pragma once

#include "client/report/KzReportModal.h"

#include <QDialog>

#include <functional>

// Takes over the modal runs of previews and designers while alive.
struct ModalRunner
{
    explicit ModalRunner(std::function<void(QDialog &)> run) { kzSetReportModalRunner(std::move(run)); }
    ~ModalRunner() { kzSetReportModalRunner({}); }
};
