#pragma once
// FrmColor: the appearance of the desktop lyrics (two colours and the size, shown at once on the
// desktop window and in a preview) and how the window is shown (by hand with "+"/"-", or always,
// never, or only when a song has lyrics). Cancel gives the window back its colours and size.

#include "FloatingMode.h"

#include <QColor>
#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace lyalbum::shell {
class SettingsFile;
}

namespace lyalbum::ui {

class ClickableLabel;
class FrmLrc;
class Prompts;

class FrmColor : public QDialog {
    Q_OBJECT
public:
    // Loading applies the stored size to the desktop window.
    FrmColor(FrmLrc& lyrics, shell::SettingsFile& settings, Prompts& prompts, QWidget* parent = nullptr);

    // The floating-lyrics switch as it stands after the dialog was confirmed; nothing before.
    std::optional<SwitchFace> confirmedSwitch() const { return confirmed_; }

    // The buttons' work, also run by their clicks.
    void chooseColour(int which); // 1: PicA, 2: PicB
    void confirm();               // Command1
    void reject() override;       // Command2, Escape

Q_SIGNALS:
    // After confirm: the player panel's lblCmd(5) takes this face.
    void floatingSwitchChanged(const lyalbum::ui::SwitchFace& face);

private:
    void sizeChanged(int index);
    void manualChosen();
    void automaticChosen();
    void showColour(int which, const QColor& colour);
    void placePreview();

    FrmLrc& lyrics_;
    shell::SettingsFile& settings_;
    Prompts& prompts_;

    ClickableLabel* PicA = nullptr;
    QLabel* lblA = nullptr;
    ClickableLabel* PicB = nullptr;
    QLabel* lblB = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* PicBT = nullptr;
    QLabel* lblC = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* Op1 = nullptr;
    QLabel* lbl2 = nullptr;
    QRadioButton* Op2 = nullptr;
    QWidget* Pic2 = nullptr;
    QRadioButton* OpA = nullptr;
    QRadioButton* OpB = nullptr;
    QRadioButton* OpC = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    QColor colourA_;
    QColor colourB_;
    // PicUp, PicDown: the window's colours when the dialog opened, for cancel.
    QColor PicUp;
    QColor PicDown;
    int sizeAtLoad_ = 0;
    std::optional<SwitchFace> confirmed_;
};

} // namespace lyalbum::ui
