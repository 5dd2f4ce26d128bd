/*
 * Builds the video options dialog and converts between its controls and a VideoSettings.
 * setChoices shows a given VideoSettings, and choices reads the four shown fields back into a copy
 * of the settings passed in, so every other field comes back unchanged. The combo box rows match
 * kSizes and kLyricsChoices by position. Adding or reordering a row therefore needs the same
 * change in the matching table.
 */
#include "FrmVideo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lyalbum::ui {

namespace {

// Row n of CboSize stands for kSizes[n], so this order must follow the items added in the
// constructor.
const QSize kSizes[] = {{1920, 1080}, {1280, 720}};
// The same positional tie for CboLyrics: row 0 is Drawn, row 1 TrackOnly and row 2 None.
const video::LyricsChoice kLyricsChoices[] = {video::LyricsChoice::Drawn, video::LyricsChoice::TrackOnly,
                                              video::LyricsChoice::None};

} // namespace

FrmVideo::FrmVideo(QWidget* mainWindow) : QDialog(mainWindow) {
    setObjectName(QStringLiteral("FrmVideo"));
    setWindowTitle(QStringLiteral("导出视频"));
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());

    CboSize = new QComboBox(this);
    CboSize->setObjectName(QStringLiteral("CboSize"));
    CboSize->addItem(QStringLiteral("1920×1080（全高清）"));
    CboSize->addItem(QStringLiteral("1280×720（高清，文件较小）"));
    CboLyrics = new QComboBox(this);
    CboLyrics->setObjectName(QStringLiteral("CboLyrics"));
    CboLyrics->addItem(QStringLiteral("显示在画面上，并附字幕"));
    CboLyrics->addItem(QStringLiteral("只附字幕（播放器里可开关）"));
    CboLyrics->addItem(QStringLiteral("不要歌词"));
    ChkPanZoom = new QCheckBox(QStringLiteral("照片缓慢移动和放大"), this);
    ChkPanZoom->setObjectName(QStringLiteral("ChkPanZoom"));
    TxtSeconds = new QSpinBox(this);
    TxtSeconds->setObjectName(QStringLiteral("TxtSeconds"));
    // These are the same bounds that VideoExportCommand::storedSettings accepts from the settings
    // file.
    TxtSeconds->setRange(2, 60); // a cross-fade takes one
    TxtSeconds->setSuffix(QStringLiteral(" 秒"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("画面大小(&S)："), CboSize);
    form->addRow(QStringLiteral("歌词(&L)："), CboLyrics);
    form->addRow(QString(), ChkPanZoom);
    form->addRow(QStringLiteral("每张照片至少(&P)："), TxtSeconds);
    auto* note = new QLabel(
        QStringLiteral("照片平均分配在音乐的时长里；没有音乐或照片太多时，每张照片显示上面的秒数。"), this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(this);
    CmdExport = buttons->addButton(QStringLiteral("导出(&E)..."), QDialogButtonBox::AcceptRole);
    CmdExport->setObjectName(QStringLiteral("CmdExport"));
    CmdCancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // The accept-role button makes exec return Accepted, which is the only case in which the
    // caller reads choices.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    setFixedWidth(380);
}

void FrmVideo::setChoices(const video::VideoSettings& settings) {
    // Any size other than 1280×720 shows as row 0, so an unexpected size is shown, and later
    // written back, as 1920×1080.
    CboSize->setCurrentIndex(settings.frameSize == kSizes[1] ? 1 : 0);
    // A lyrics value missing from the table falls back to row 0 (Drawn). Otherwise its position is
    // the row, for example None gives 2.
    const auto lyrics = std::find(std::begin(kLyricsChoices), std::end(kLyricsChoices), settings.lyrics);
    CboLyrics->setCurrentIndex(lyrics == std::end(kLyricsChoices) ? 0
                                                                  : int(lyrics - std::begin(kLyricsChoices)));
    ChkPanZoom->setChecked(settings.panZoom);
    // QSpinBox clamps values outside 2..60, so 90 would show as 60.
    TxtSeconds->setValue(settings.secondsPerPhoto);
}

// The settings are taken by value so that the fields without a control keep the caller's values.
video::VideoSettings FrmVideo::choices(video::VideoSettings settings) const {
    // The clamp keeps an index of -1 (no current item) from reading outside the table; it picks
    // row 0 instead.
    settings.frameSize = kSizes[std::clamp(CboSize->currentIndex(), 0, 1)];
    settings.lyrics = kLyricsChoices[std::clamp(CboLyrics->currentIndex(), 0, 2)];
    settings.panZoom = ChkPanZoom->isChecked();
    settings.secondsPerPhoto = TxtSeconds->value();
    return settings;
}

} // namespace lyalbum::ui
