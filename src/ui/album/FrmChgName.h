#pragma once
// The edit dialog FrmChgName: a new name and note for the selected item and, for a member of an
// album, a new password for its album. The edit command reads its answers once it has closed.
// An existing password is never shown: "相册原密码：" says only whether there is one.

#include "core/album/RenameRules.h"
#include "core/album/SecureBytes.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lyalbum::ui {

class Prompts;

struct ChgNameSetup {
    int number = 0; // lblNo: the item number, or the member ordinal of an album member
    QString name;   // the current item name
    QString note;   // the whole note
    bool albumMember = false;
    QString albumPath;
    bool albumHasPassword = false;
    std::optional<QString> password; // the album's password as typed in this run, when known
    QPixmap background;              // stretched over the whole dialog
};

using album::editableNamePart;
using album::fixedNamePart;
// lblMemo's text: the first five characters and "...", or "(无)" without a note.
QString shortNote(const QString& note);

class FrmChgName : public QDialog {
    Q_OBJECT
public:
    FrmChgName(const ChgNameSetup& setup, Prompts& prompts, QWidget* parent = nullptr);
    ~FrmChgName() override;

    // The caption a shown window takes.
    void activate();
    void pressOk();
    void pressCancel();

    // Checked by OK once the fields are right: why an item cannot take this name (the message
    // shown, the dialog stays open), or the empty text when it can.
    std::function<QString(const QString& newName)> nameProblem;

    bool confirmed() const { return confirmed_; }
    QString newName() const;              // Text1, grave accents as blanks, and the fixed part
    QString note() const;                 // Text2
    album::SecureBytes takeNewPassword(); // TxtA; both fields are emptied
    bool passwordFieldsShown() const;

    QLabel* Label3 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* lblNo = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblName = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* lblHZ = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* lblXC = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblPSD = nullptr;
    QLabel* lblA = nullptr;
    QLineEdit* TxtA = nullptr;
    QLabel* lblB = nullptr;
    QLineEdit* TxtB = nullptr;
    QFrame* Line2 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblMemo = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPushButton* Command1 = nullptr; // "确定(&C)"
    QPushButton* Command2 = nullptr; // "取消(&Q)"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void fill();
    void moveFocusTo(QLineEdit* field);

    ChgNameSetup setup_; // without the password once the fields hold it
    Prompts& prompts_;
    bool confirmed_ = false;
};

} // namespace lyalbum::ui
