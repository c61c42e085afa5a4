// The prepared-dialog runner frees its dialog after it ran and also when the
// preparation fails.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include "client/kit/KzPreparedDialog.h"
#include "client/widgets/TSetForm.h"
#include "common/types/KzError.h"

TEST(KzPreparedDialog, TheDialogIsFreedAfterItRunsAndWhenItsPreparationFails)
{
    QWidget owner;
    QPointer<TSetForm> seen;
    // The zero timer must be queued before the run, because kzRunPreparedDialog blocks in the
    // modal loop. It fires inside that loop and accepts the form; without it the test would hang.
    QTimer::singleShot(0, &owner, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    const int result = kzRunPreparedDialog<TSetForm>(&owner, [&](TSetForm &form) {
        seen = &form;
        form.setObjectName(QStringLiteral("Prepared"));
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(seen.isNull());

    // No timer is queued this time, so the throw has to leave before a modal loop starts, or the
    // test would block here.
    EXPECT_THROW(kzRunPreparedDialog<TSetForm>(&owner,
                                               [&](TSetForm &form) {
                                                   // Set before the throw: `seen` is still null from
                                                   // the first run, and the null check below proves
                                                   // something only if it pointed at the second form.
                                                   seen = &form;
                                                   throw KzError(QStringLiteral("准备失败"));
                                               }),
                 KzError);
    EXPECT_TRUE(seen.isNull()) << "a failed preparation leaves no dialog behind";
    EXPECT_TRUE(owner.findChildren<TSetForm *>().isEmpty());
}
