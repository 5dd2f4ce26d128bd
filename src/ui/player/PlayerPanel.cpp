#include "PlayerPanel.h"

#include "ui/common/PanelLook.h"

namespace lyalbum::ui {

PlayerPanel::PlayerPanel(QWidget* parent) : Canvas(parent) {
    setObjectName(QStringLiteral("PicMp3"));
    setBackColor(kListPink);
    clear();
}

} // namespace lyalbum::ui
