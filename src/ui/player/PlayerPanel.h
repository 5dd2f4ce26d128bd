#pragma once
// The player panel PicMp3 in the list column, under the list: the music player's face. It is an
// empty pink panel until the player draws it.

#include "ui/common/Canvas.h"

namespace lyalbum::ui {

class PlayerPanel : public Canvas {
    Q_OBJECT
public:
    explicit PlayerPanel(QWidget* parent = nullptr);
};

} // namespace lyalbum::ui
