/*
 * Queues done(result) at construction, so exec() returns as soon as its event loop starts.
 */
#include "support/TestChooserDialog.h"

TestChooserDialog::TestChooserDialog(int result, std::optional<qint64> chosen, QWidget* parent)
    : QDialog(parent), chosen_(chosen)
{
    QMetaObject::invokeMethod(this, [this, result] { done(result); }, Qt::QueuedConnection);
}
