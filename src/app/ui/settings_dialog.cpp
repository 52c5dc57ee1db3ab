/*
 * Builds the dialog for one preset: an output-format list copied from the main window, a video
 * group and an audio group of value lists kept in lists_ by app::TPresetList slot, and the Ok,
 * Default and Cancel buttons. ShowFor copies the formats and runs FormShow. FormShow sizes every
 * list for all presets, fills them from the presets file, selects the saved choices from the
 * settings file and sets the video group's enabled state. values_ keeps the lists as read, so that
 * Ok can turn each selected position back into a value before writing and emitting presetChosen.
 */
#include "app/ui/settings_dialog.h"

#include "app/core/preset_choices.h"
#include "app/ui/handler_guard.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

namespace tarnwick::ui {
namespace {

// One value list: its slot in lists_ and values_, its combo box's object name and its label's
// caption.
struct ListControl {
    app::TPresetList list;
    const char* objectName;
    const char* caption;
};
// The video group, then the audio group, each in the order they are shown.
constexpr ListControl VideoControls[] = {
    {app::plVideoSize, "cmbVideoSize", "Resloution:"},
    {app::plVideoEncoder, "cmbVideoEncoder", "Encoder:"},
    {app::plVideoBitRate, "cmbVideoBitRate", "BitRate (Kbps):"},
    {app::plFrameRate, "cmbFrameRate", "FrameRate (Fps):"},
};
// Between them the two tables give each slot of lists_ its combo box. FillLists, SelectPositions
// and FitListsToEveryPreset use every slot below their end, and a slot missing from both tables
// would stay nullptr.
constexpr ListControl AudioControls[] = {
    {app::plSampleRate, "cmbSamplerate", "SampleRate (Hz):"},
    {app::plAudioEncoder, "cmbAudioEncoder", "Encoder:"},
    {app::plChannel, "cmbChannel", "Channel:"},
    {app::plAudioBitRate, "cmbAudioBitRate", "BitRate (Kbps):"},
    {app::plVolume, "cmbVolume", "Volume:"},
};

// The caption's '&' marks the button's keyboard accelerator.
QPushButton* Button(const char* objectName, const char* caption, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromUtf8(objectName));
    return button;
}

} // namespace

// Starts at the designed size; FitListsToEveryPreset may enlarge it on each show.
SettingsDialog::SettingsDialog(const platform::IniStore& settings,
                               const platform::IniStore& presets, QWidget* parent)
    : QDialog(parent), settings_(settings), presets_(presets) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(DesignWidth, DesignHeight);

    cbOutputFormat_ = new QComboBox(this);
    cbOutputFormat_->setObjectName(QStringLiteral("cbOutputFormat"));
    auto* formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel(QStringLiteral("Output Format:"), this));
    formatRow->addWidget(cbOutputFormat_, 1);

    // Adds one label and combo row per table entry, in table order, and records each combo under
    // its list's slot. Column 1 stretches, so the combos take the width the labels leave.
    const auto group = [this](const char* title, const auto& controls) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const ListControl& control : controls) {
            auto* combo = new QComboBox(box);
            combo->setObjectName(QString::fromUtf8(control.objectName));
            grid->addWidget(new QLabel(QString::fromUtf8(control.caption), box), row, 0);
            grid->addWidget(combo, row, 1);
            lists_[control.list] = combo;
            ++row;
        }
        grid->setColumnStretch(1, 1);
        grid->setContentsMargins(6, 6, 6, 6);
        grid->setHorizontalSpacing(4);
        return box;
    };
    auto* groups = new QHBoxLayout;
    // The audio group takes the spare width. Both groups align to the top, so the shorter video
    // group is not stretched to the audio group's five rows.
    groups->addWidget(group("Video Options", VideoControls), 0, Qt::AlignTop);
    groups->addWidget(group("Audio Options", AudioControls), 1, Qt::AlignTop);

    QPushButton* ok = Button("btnOk", "&Ok", this);
    QPushButton* byDefault = Button("btnDefault", "&Default", this);
    QPushButton* cancel = Button("btnCancel", "&Cancel", this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(byDefault);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formatRow);
    layout->addLayout(groups, 1);
    layout->addLayout(buttons);

    // Ok and Default go through Guarded, so an exception raised inside them, such as an unparsable
    // value from WritePresetChoices, is handled by the guard and does not leave the slot.
    connect(ok, &QPushButton::clicked, this, Guarded([this] { btnOkClick(); }));
    connect(byDefault, &QPushButton::clicked, this, Guarded([this] { btnDefaultClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on the user's pick. setCurrentIndex and clear() in ShowFor do not
    // refill the lists through here.
    connect(cbOutputFormat_, &QComboBox::activated, this,
            Guarded([this] { cbOutputFormatChange(); }));
}

// The selection is copied before FormShow, which reads Preset() to choose what to fill. show()
// returns at once; application modality only blocks the other windows.
void SettingsDialog::ShowFor(const QComboBox& mainFormats) {
    cbOutputFormat_->clear();
    for (int i = 0; i < mainFormats.count(); ++i)
        cbOutputFormat_->addItem(mainFormats.itemText(i));
    cbOutputFormat_->setMaxVisibleItems(mainFormats.maxVisibleItems());
    cbOutputFormat_->setCurrentIndex(mainFormats.currentIndex());
    FormShow();
    setWindowModality(Qt::ApplicationModal);
    show();
}

int SettingsDialog::Preset() const { return cbOutputFormat_->currentIndex(); }

// Reads every list of the preset but refills only the slots numbered below `end`, storing each in
// values_ and enabling its combo as the list says. With end = plVolume, the slots from the volume
// slot onward keep their items, selection and stored values.
void SettingsDialog::FillLists(int preset, app::TPresetList end) {
    const auto read = app::ReadValueLists(presets_, preset);
    for (int i = 0; i < end; ++i) {
        values_[i] = read[i];
        QComboBox* combo = lists_[i];
        combo->clear();
        for (const std::string& item : values_[i].Items)
            combo->addItem(QString::fromStdString(item));
        combo->setEnabled(values_[i].Enabled);
    }
}

// Positions are indexes into the freshly filled lists. A saved 5 in a list of 3 items gives -1, so
// nothing is selected. The drop-down shows every item without scrolling, and at least one row when
// the list is empty.
void SettingsDialog::SelectPositions(const app::TListIndexes& positions, app::TPresetList end) {
    for (int i = 0; i < end; ++i) {
        QComboBox* combo = lists_[i];
        // A saved position the list does not have selects nothing.
        combo->setCurrentIndex(positions[i] < combo->count() ? positions[i] : -1);
        combo->setMaxVisibleItems(std::max(combo->count(), 1));
    }
}

// Runs after FillLists and overrides each video list's own enabled flag: no video encoder items
// disables all four, and any encoder item enables all four.
void SettingsDialog::EnableVideoLists() {
    const bool offered = lists_[app::plVideoEncoder]->count() > 0;
    for (const ListControl& control : VideoControls)
        lists_[control.list]->setEnabled(offered);
}

// Measures each slot's widest item across presets 0 to PresetCount - 1 in the combo's font. The
// style's sizeFromContents then adds the frame and arrow to give the minimum width, so switching
// formats never cuts a value. The dialog takes the larger of the design size and the layout's
// minimum in each direction; a layout minimum of 510 x 340 gives 510 x 360.
void SettingsDialog::FitListsToEveryPreset() {
    std::array<int, app::plCount> widest{};
    for (int preset = 0; preset < app::PresetCount; ++preset) {
        const auto lists = app::ReadValueLists(presets_, preset);
        for (int i = 0; i < app::plCount; ++i)
            for (const std::string& item : lists[i].Items)
                widest[i] = std::max(widest[i], lists_[i]->fontMetrics().horizontalAdvance(
                                                    QString::fromStdString(item)));
    }
    for (int i = 0; i < app::plCount; ++i) {
        QComboBox* combo = lists_[i];
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QSize text(widest[i], combo->fontMetrics().height());
        combo->setMinimumWidth(
            combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width());
    }
    const QSize needed = layout()->minimumSize();
    setFixedSize(std::max(DesignWidth, needed.width()), std::max(DesignHeight, needed.height()));
}

// Sizing runs before filling because it reads every preset itself. The video enabling runs last
// because FillLists sets each list's own enabled state.
void SettingsDialog::FormShow() {
    FitListsToEveryPreset();
    const int preset = Preset();
    FillLists(preset, app::plCount);
    SelectPositions(app::ReadSavedChoices(settings_, preset), app::plCount);
    EnableVideoLists();
}

// The positions come from the newly chosen preset's saved choices, applied to every list below the
// volume slot.
void SettingsDialog::cbOutputFormatChange() {
    // The volume list keeps its items and its selection.
    const int preset = Preset();
    FillLists(preset, app::plVolume);
    SelectPositions(app::ReadSavedChoices(settings_, preset), app::plVolume);
    EnableVideoLists();
}

// Only moves the selections; nothing is written until Ok.
void SettingsDialog::btnDefaultClick() {
    SelectPositions(app::ReadFactoryChoices(presets_, Preset()), app::plCount);
}

// A negative index, as with an empty format list, leaves the dialog open. Each combo's position,
// -1 included, is mapped to a value through the list read for it in values_.
void SettingsDialog::btnOkClick() {
    const int preset = Preset();
    if (preset < 0) return;
    app::TPresetChoices choices;
    for (int i = 0; i < app::plCount; ++i)
        choices[i] = app::ChoiceAt(values_[i], lists_[i]->currentIndex());
    // A value that does not parse raises here: the error display shows it and the dialog
    // stays open, with what was written before it kept.
    app::WritePresetChoices(settings_, presets_, preset, choices);
    emit presetChosen(preset);
    accept();
}

} // namespace tarnwick::ui
