/*
 * Builds a fixed-size dialog with two labels and read-only boxes in a video group and an audio
 * group. ShowFile fills them and opens the dialog window-modal. FormShow probes the row's source
 * file with the dialog's own converter and turns the results into texts through DescribeFileInfo.
 * Closing the dialog in any way clears the converter's jobs.
 */
#include "app/ui/file_info_dialog.h"

#include "app/core/file_info_text.h"
#include "app/core/library_loading.h"
#include "component/av_converter.h"

#include <algorithm>

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarnwick::ui {
namespace {

// A read-only line edit named for lookup by its object name.
QLineEdit* Box(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

// The captions of both groups as wide as the widest, so the boxes of both stand in one column.
void AlignBoxes(std::initializer_list<QFormLayout*> forms) {
    // Collects every caption across the forms. Example: captions 60 and 85 pixels wide both get a
    // minimum width of 85.
    QList<QWidget*> captions;
    int widest = 0;
    for (QFormLayout* form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole)) {
                captions << item->widget();
                widest = std::max(widest, item->widget()->sizeHint().width());
            }
    for (QWidget* caption : captions)
        caption->setMinimumWidth(widest);
}

QLabel* ValueLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// Only line edits and labels take the text; any other widget stays unchanged.
void SetText(QWidget& widget, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    if (auto* box = qobject_cast<QLineEdit*>(&widget))
        box->setText(shown);
    else if (auto* label = qobject_cast<QLabel*>(&widget))
        label->setText(shown);
}

} // namespace

TfrmFileInfo::TfrmFileInfo(QWidget* parent)
    : QDialog(parent), kivAVC_(std::make_unique<component::TKivAVConverter>()),
      lblSourceName_(ValueLabel(this, "lblSourceName")),
      lblFileLength_(ValueLabel(this, "lblFileLength")), edtFormat_(Box(this, "edtFormat")),
      edtResloution_(Box(this, "edtResloution")), edtBitRate_(Box(this, "edtBitRate")),
      edtFrameRate_(Box(this, "edtFrameRate")), edtTotalFrame_(Box(this, "edtTotalFrame")),
      edtInterlaced_(Box(this, "edtInterlaced")), edtAudioForamt_(Box(this, "edtAudioForamt")),
      edtAudioBitRate_(Box(this, "edtAudioBitRate")), edtSampleRate_(Box(this, "edtSampleRate")),
      edtChannel_(Box(this, "edtChannel")) {
    setObjectName("frmFileInfo");
    setWindowTitle(tr("File infomation"));
    // The dialog cannot be resized. The name label's fixed width keeps a long file name from
    // widening the form.
    setFixedSize(420, 460);
    lblSourceName_->setFixedWidth(270);

    auto* file = new QFormLayout;
    file->addRow(tr("File Name:"), lblSourceName_);
    file->addRow(tr("Duration:"), lblFileLength_);

    auto* video = new QGroupBox(tr("Video "), this);
    auto* videoBoxes = new QFormLayout(video);
    videoBoxes->addRow(tr("Format:"), edtFormat_);
    videoBoxes->addRow(tr("Resloution:"), edtResloution_);
    videoBoxes->addRow(tr("Bit Rate:"), edtBitRate_);
    videoBoxes->addRow(tr("Frame Rate:"), edtFrameRate_);
    videoBoxes->addRow(tr("Total Frame:"), edtTotalFrame_);
    videoBoxes->addRow(tr("Interlaced:"), edtInterlaced_);

    auto* audio = new QGroupBox(tr("Audio"), this);
    auto* audioBoxes = new QFormLayout(audio);
    audioBoxes->addRow(tr("Format:"), edtAudioForamt_);
    audioBoxes->addRow(tr("Bit Rate:"), edtAudioBitRate_);
    audioBoxes->addRow(tr("Sample Rate:"), edtSampleRate_);
    audioBoxes->addRow(tr("Channel:"), edtChannel_);

    // This must run after every row is added, since it reads each form's rowCount.
    AlignBoxes({videoBoxes, audioBoxes});
    ColourBoxes();

    auto* btn1 = new QPushButton(tr("&Ok"), this);
    btn1->setObjectName("btn1");
    btn1->setDefault(true);
    btn1->setFocus();
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(btn1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(file);
    layout->addWidget(video);
    layout->addWidget(audio);
    layout->addStretch();
    layout->addLayout(closing);

    connect(btn1, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmFileInfo::~TfrmFileInfo() = default;

// The texts are filled before open(), so the dialog never shows stale values. open() returns
// without waiting for the dialog to close.
void TfrmFileInfo::ShowFile(const EditedRow& row) {
    FormShow(row.Record);
    open();
}

// All fields are emptied first, so an early return leaves blanks rather than an earlier file's
// facts.
void TfrmFileInfo::FormShow(const app::TlvFilesRecord* record) {
    ShowTexts({});
    if (!record) return;
    // The rows were added with the libraries loaded: this only attaches the component to them.
    app::LoadMediaLibraries(*kivAVC_, [](const std::string&) {});
    // Any job from an earlier showing is dropped, so the job added next is the only one.
    kivAVC_->ClearJobs();
    component::TInputOptions options;
    component::ClearInputOptions(options);
    options.FileName = record->SourceFile;
    // A negative job index makes the stream facts come from the dialog's own probe.
    const int job = kivAVC_->AddJob(record->SourceFile, &options);
    // A file the probe cannot open leaves every field empty.
    if (!kivAVC_->Probe.Open(record->SourceFile, "")) return;
    // The job's reading of the file gives the stream facts; without a job the dialog's own
    // probe does, which read the same file.
    probe::TAVProbe& streams = job >= 0 ? kivAVC_->JobProbe(job) : kivAVC_->Probe;
    ShowTexts(app::DescribeFileInfo(kivAVC_->Probe, streams));
}

void TfrmFileInfo::ShowTexts(const app::TFileInfoTexts& texts) {
    const std::pair<QWidget*, const std::string*> fields[] = {
        {lblSourceName_, &texts.SourceName},   {lblFileLength_, &texts.FileLength},
        {edtFormat_, &texts.Format},           {edtResloution_, &texts.Resolution},
        {edtBitRate_, &texts.BitRate},         {edtFrameRate_, &texts.FrameRate},
        {edtTotalFrame_, &texts.TotalFrames},  {edtInterlaced_, &texts.Interlaced},
        {edtAudioForamt_, &texts.AudioFormat}, {edtAudioBitRate_, &texts.AudioBitRate},
        {edtSampleRate_, &texts.SampleRate},   {edtChannel_, &texts.Channels}};
    for (const auto& [widget, text] : fields)
        SetText(*widget, *text);
}

void TfrmFileInfo::ColourBoxes() {
    for (QLineEdit* box :
         {edtFormat_, edtResloution_, edtBitRate_, edtFrameRate_, edtTotalFrame_, edtInterlaced_,
          edtAudioForamt_, edtAudioBitRate_, edtSampleRate_, edtChannel_}) {
        // A line edit paints its face in the Base colour, whatever its background role.
        QPalette colours = box->palette();
        // The colour comes from the dialog's palette, which changeEvent re-reads when the theme
        // changes.
        colours.setColor(QPalette::Base, palette().color(QPalette::ToolTipBase));
        box->setPalette(colours);
    }
}

void TfrmFileInfo::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The base handler runs first, so the dialog's palette is already the new one when the boxes
    // are recoloured.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        ColourBoxes();
}

// done is reached through Ok, Escape and the close button alike, so the converter keeps no job
// after any close.
void TfrmFileInfo::done(int result) {
    kivAVC_->ClearJobs();
    QDialog::done(result);
}

} // namespace tarnwick::ui
