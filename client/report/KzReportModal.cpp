/*
 * Keeps one replaceable runner for modal dialogs, shared by the whole program; while none is set,
 * dialogs run their own exec().
 */
#include "client/report/KzReportModal.h"

#include <QDialog>

namespace {

std::function<void(QDialog &)> &runner()
{
    static std::function<void(QDialog &)> r;
    return r;
}

} // namespace

void kzSetReportModalRunner(std::function<void(QDialog &dialog)> r)
{
    runner() = std::move(r);
}

void kzRunReportModal(QDialog &dialog)
{
    if (runner())
        runner()(dialog);
    else
        dialog.exec();
}
