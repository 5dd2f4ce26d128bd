#pragma once
// The make-album dialog FrmPsd_Add: the album's name, where it is saved, whether it gets a
// password, and whether photos are scaled down first. The make command reads its answers once it
// has closed; the location choices are remembered under Default / 上次相册目录 as they are made,
// so a cancelled dialog still changes the remembered location.

#include "core/album/SecureBytes.h"

#include <QDialog>
#include <QPixmap>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::shell {
class AppContext;
}

namespace lyalbum::ui {

class Prompts;

struct MakeDialogSetup {
    QString tipLine;             // lblTip1: "★共…个将被装入电子相册。"
    QString maxSizeText;         // TxtSX_max's first text
    QStringList openedAlbums;    // every album opened in this run
    int currentOpenedAlbum = -1; // the one selected among them, −1 for none
    QPixmap background;          // stretched over the whole dialog
    QSize screenPixels;          // for lblSrc
    QString proposedName;        // the name offered when no album was opened: the shown item's folder
};

class FrmPsdAdd : public QDialog {
    Q_OBJECT
public:
    // The desktop names the last fixed drive Op3 offers.
    FrmPsdAdd(const MakeDialogSetup& setup, shell::AppContext& context, Prompts& prompts,
              platform::Desktop& desktop, QWidget* parent = nullptr);
    ~FrmPsdAdd() override;

    // What a shown window does when it comes up: the caption, lblSrc, Op3's caption (the last
    // fixed drive; disabled when there is none), the focus in txtName and the remembered
    // location. The make command runs it before showing.
    void activate();
    // Op1 … Op3 side by side as wide as their captions are (Op3's changes with the drive).
    void fitFirstLocationRow();

    // The buttons and events, for the window and for tests alike.
    void pressOk();
    void pressCancel();
    void chooseLocation(QRadioButton* option); // as a click on Op1 … Op4
    void browseFolder();                       // the double-click of txtAlbPos
    void toggleHelp();                         // PicTZ1
    void choosePassword(bool withPassword);    // Option2 / Option1

    // The answers, once OK has closed the dialog.
    bool confirmed() const { return confirmed_; }
    QString albumName() const;         // txtName trimmed; empty after Cancel
    bool withPassword() const;         // the password choice OK accepted
    album::SecureBytes takePassword(); // TxtA's text; both fields are emptied
    bool scalePhotos() const;
    int maxSide() const; // TxtSX_max as OK read it
    bool helpShown() const { return helpShown_; }

    QLabel* lblTip1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* txtName = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* PicSaveWhere = nullptr;
    QRadioButton* Op1 = nullptr;
    QRadioButton* Op2 = nullptr;
    QRadioButton* Op3 = nullptr;
    QRadioButton* Op4 = nullptr;
    QLineEdit* txtAlbPos = nullptr;
    QPushButton* Option1 = nullptr;
    QPushButton* Option2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* TxtA = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* TxtB = nullptr;
    QLabel* lblHasPsd = nullptr;
    QCheckBox* ChkSize = nullptr;
    QLabel* lblTZ3 = nullptr;
    QLineEdit* TxtSX_max = nullptr;
    QLabel* lblSrc = nullptr;
    QToolButton* PicTZ1 = nullptr;
    QLabel* lblTZ1 = nullptr;
    QLabel* lblTZ2 = nullptr;
    QFrame* Line3 = nullptr;
    QPushButton* Command2 = nullptr; // "确定(&O)"
    QPushButton* Command1 = nullptr; // "取消(&C)"

public Q_SLOTS:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void loadOpenedAlbums();
    void restoreLocation();
    void rememberLocation(const QString& location);
    void placeSizeRow();
    bool enterPressed(QObject* watched);
    bool isPresetLocation(const QString& text) const;
    void moveFocusTo(QLineEdit* field);

    const MakeDialogSetup setup_;
    shell::AppContext& context_;
    Prompts& prompts_;
    platform::Desktop& desktop_;
    QButtonGroup* locations_ = nullptr;
    QButtonGroup* passwordChoice_ = nullptr;
    bool helpShown_ = false;
    bool helpUsed_ = false;
    bool confirmed_ = false;
    bool confirmedWithPassword_ = false;
    int maxSide_ = 0;
};

} // namespace lyalbum::ui
