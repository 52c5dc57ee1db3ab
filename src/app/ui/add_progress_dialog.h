#pragma once
// The progress of a long add: a count of the files done and "Cancel". Window-modal over the
// main window while it shows; Escape and the close button cancel as "Cancel" does.

#include <QDialog>

class QLabel;
class QProgressBar;

namespace tarnwick::ui {

class AddProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddProgressDialog(QWidget* parent);

    // "Looking for files: 12 found" while a dropped folder is looked through.
    void ShowLooking(size_t found);
    // "Adding files: 12 of 300".
    void ShowCount(size_t done, size_t total);

signals:
    void cancelled();

protected:
    void reject() override;

private:
    QLabel* text_;
    QProgressBar* bar_;
};

} // namespace tarnwick::ui
