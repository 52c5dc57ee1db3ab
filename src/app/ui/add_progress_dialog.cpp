/*
 * Shows a window-modal label, a progress bar and a "Cancel" button whose rejection hides the
 * dialog and emits cancelled; the owner updates the text and bar through ShowLooking and
 * ShowCount.
 */
#include "app/ui/add_progress_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick::ui {

AddProgressDialog::AddProgressDialog(QWidget* parent)
    : QDialog(parent), text_(new QLabel(this)), bar_(new QProgressBar(this)) {
    setObjectName("frmAdding");
    setWindowTitle("Adding files");
    setWindowModality(Qt::WindowModal);
    text_->setObjectName("lblAdding");
    text_->setMinimumWidth(320);
    bar_->setObjectName("pbAdding");
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnCancelAdding");
    connect(buttons, &QDialogButtonBox::rejected, this, &AddProgressDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
    layout->addWidget(buttons);
    // The size is fixed at what the layout asks for with an empty label at its 320-pixel minimum
    // width.
    setFixedSize(sizeHint());
}

void AddProgressDialog::ShowLooking(size_t found) {
    text_->setText(QString("Looking for files: %1 found").arg(found));
    // No total yet: the bar runs without one.
    bar_->setRange(0, 0);
}

void AddProgressDialog::ShowCount(size_t done, size_t total) {
    text_->setText(QString("Adding files: %1 of %2").arg(done).arg(total));
    // A total of 0 gives the range 0..0, so the bar runs without a total as in ShowLooking; both
    // counts are cast to int.
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(done));
}

void AddProgressDialog::reject() {
    // QDialog::reject is not called, so the dialog only hides and emits neither finished nor
    // rejected.
    hide();
    emit cancelled();
}

} // namespace tarnwick::ui
