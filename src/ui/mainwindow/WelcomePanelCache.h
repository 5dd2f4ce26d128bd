#pragma once
// The welcome panel as the last start printed it, kept in the user's cache folder: printing it
// loads the 楷体 font and shapes a dozen lines, the biggest part of a start. It is taken only for
// exactly what it was printed for (the picture's size and pixel ratio, the background file, the
// texts, the fonts installed and the program's version); anything else prints it anew.

#include "InfoPanels.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lyalbum::ui {

struct WelcomePanelFor {
    QSize size;
    qreal devicePixelRatio = 1.0;
    QString backgroundStamp; // the background file's path, size and time; empty without one
    int firstLineY = 0;
    WelcomeContact contact;
};

// Everything the printed panel depends on, as one text: equal texts, equal pictures.
QByteArray welcomePanelKey(const WelcomePanelFor& panel);

// The kept panel in file when it was kept for key; nothing when it is missing, damaged or for
// another key.
std::optional<PanelDrawing> keptWelcomePanel(const QString& file, const QByteArray& key);
// Keeps the panel for key in file (replaced whole, never half written); false when it cannot.
bool keepWelcomePanel(const QString& file, const QByteArray& key, const PanelDrawing& drawing);

// Where the program keeps it: lyalbum/welcome-panel in the user's cache folder.
QString welcomePanelFile();

} // namespace lyalbum::ui
