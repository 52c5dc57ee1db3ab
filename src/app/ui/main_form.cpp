/*
 * Creates the main window's controls at fixed pixel positions under one central widget and stores
 * their pointers in MainForm's fields, so Build must run before anything reads them. The command
 * buttons are placed by slot, and the summary label fills the gap before Exit. The log memo shares
 * the list's rectangle but stays hidden, and the run buttons are made but hidden. Parenting every
 * control to `client` lets Qt delete them with it.
 */
#include "app/ui/main_form.h"

#include "app/ui/preview_pane.h"
#include "app/ui/program_icons.h"
#include "app/ui/task_list.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tarnwick::ui {
namespace {

// Sets an icon, at 16 x 16, only when one is given; the caller may enlarge it afterwards, as the
// big Start button does.
QPushButton* Button(QWidget* parent, const char* name, const QString& caption,
                    const QRect& geometry, const QIcon& icon = {}) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

} // namespace

void MainForm::Build(QMainWindow& window, TaskListModel& rows, const ThemeManager& themes) {
    auto* client = new QWidget(&window);
    client->setObjectName("pnlClient");
    window.setCentralWidget(client);

    constexpr int buttonTop = 8;
    constexpr int buttonWidth = 92;
    constexpr int buttonHeight = 30;
    auto commandButton = [&](const char* name, const QString& caption, int slot,
                             const QIcon& icon) {
        // Each slot is 98 pixels wide (92 plus a 6-pixel gap) from x = 8. Slot 4, Start, lands at
        // x = 400 and spans 400 to 491.
        return Button(client, name, caption,
                      QRect(8 + slot * (buttonWidth + 6), buttonTop, buttonWidth, buttonHeight),
                      icon);
    };
    btnAdd = commandButton("btnAdd", "&Add", 0, AddIcon());
    btnRemove = commandButton("btnRemove", "&Remove", 1, RemoveIcon());
    btnClear = commandButton("btnClear", "&Clear", 2, ClearIcon());
    btnSettings = commandButton("btnSettings", "&Settings", 3, SettingsIcon());
    btnStart = commandButton("btnStart", "&Start", 4, StartIcon());
    btnExit = Button(client, "btnExit", "&Exit", QRect(686, buttonTop, buttonWidth, buttonHeight),
                     ExitIcon());
    // The free room of the command row, two lines high, so the window keeps its size.
    const int summaryLeft = btnStart->geometry().right() + 9;
    // right() is the last pixel column, 491, so the label starts at 500 and is 686 - 8 - 500 = 178
    // pixels wide, ending 8 pixels before Exit.
    lblAddSummary =
        Label(client, "lblAddSummary", QString(),
              QRect(summaryLeft, buttonTop, btnExit->x() - 8 - summaryLeft, buttonHeight));
    lblAddSummary->setWordWrap(true);
    lblAddSummary->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Until a file is added there is nothing to remove, clear or convert.
    btnRemove->setEnabled(false);
    btnClear->setEnabled(false);
    btnStart->setEnabled(false);

    btnStop = Button(client, "btnStop", "Stop", QRect(8, 500, 70, 24));
    btnPause = Button(client, "btnPause", "Pause", QRect(82, 500, 70, 24));
    btnResume = Button(client, "btnResume", "Resume", QRect(156, 500, 70, 24));
    // They exist so the run can keep their enabled states in step, but they are never on screen.
    for (QPushButton* hidden : {btnStop, btnPause, btnResume})
        hidden->hide();

    const QRect listArea(8, 48, 522, 376);
    mmoLog = new QPlainTextEdit(client);
    mmoLog->setObjectName("mmoLog");
    mmoLog->setGeometry(listArea);
    mmoLog->setReadOnly(true);
    // Hidden behind the task list, which takes the same rectangle just below.
    mmoLog->hide();
    lvFiles = new TaskListView(rows, themes, client);
    lvFiles->setObjectName("lvFiles");
    lvFiles->setGeometry(listArea);

    preview = new PreviewPane(client);
    preview->setGeometry(538, 42, 240, 310);

    btnStartBelow =
        Button(client, "btnStartBelow", "&Start", QRect(538, 360, 240, 64), StartIcon());
    btnStartBelow->setIconSize(QSize(24, 24));
    QFont bigger = btnStartBelow->font();
    bigger.setBold(true);
    // Bold and a quarter larger: a 9-point face becomes 11.25 points.
    bigger.setPointSizeF(bigger.pointSizeF() * 1.25);
    btnStartBelow->setFont(bigger);
    // Starts disabled like the top Start button, because there are no rows yet.
    btnStartBelow->setEnabled(false);

    lblOutputFormat = Label(client, "lblOutputFormat", "Output Format:", QRect(8, 438, 104, 24));
    cbOutputFormat = new QComboBox(client);
    cbOutputFormat->setObjectName("cbOutputFormat");
    cbOutputFormat->setGeometry(116, 436, 560, 28);
    btnOptions = Button(client, "btnOptions", "Settings", QRect(686, 436, buttonWidth, 28));

    lblDirectory = Label(client, "lblDirectory", "Output Folder:", QRect(8, 474, 104, 24));
    edDirectory = new QLineEdit(client);
    edDirectory->setObjectName("edDirectory");
    edDirectory->setGeometry(116, 472, 464, 28);
    edDirectory->setReadOnly(true);
    // Read-only: drawn in the theme's light face colour rather than as a field to type in.
    edDirectory->setStyleSheet("QLineEdit { background: palette(window); }");
    btnBrows = Button(client, "btnBrows", "Brows", QRect(588, 472, buttonWidth, 28));
    btnOpen = Button(client, "btnOpen", "Open", QRect(686, 472, buttonWidth, 28));
}

} // namespace tarnwick::ui
