#pragma once
// The dialog FrmVideo that asks how a video is made before its file is chosen: the picture's size,
// the lyrics drawn, as a track or left out, the slow pan-and-zoom and the seconds a photo stays
// when there is no music.

#include "core/video/VideoExport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace lyalbum::ui {

class FrmVideo : public QDialog {
    Q_OBJECT
public:
    explicit FrmVideo(QWidget* mainWindow = nullptr);

    // The choices shown, and those made (the other settings as given).
    void setChoices(const video::VideoSettings& settings);
    video::VideoSettings choices(video::VideoSettings settings) const;

    QComboBox* CboSize = nullptr;
    QComboBox* CboLyrics = nullptr;
    QCheckBox* ChkPanZoom = nullptr;
    QSpinBox* TxtSeconds = nullptr;
    QPushButton* CmdExport = nullptr;
    QPushButton* CmdCancel = nullptr;
};

} // namespace lyalbum::ui
