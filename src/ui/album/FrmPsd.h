#pragma once
// The password prompt FrmPsd: a small borderless window over the main window that asks for the
// password of a locked album. It never knows the password: every try goes to a checker (the
// album's key record decides), so "密码错误" can be answered as often as the user tries.

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lyalbum::album {
class SecureBytes;
}

namespace lyalbum::platform {
class Desktop;
}

namespace lyalbum::shell {
class Folders;
}

namespace lyalbum::tasks {
class BackgroundTask;
}

namespace lyalbum::ui {

class ClickableLabel;
class Prompts;

enum class PasswordCheck {
    Accepted, // the password opens the album: the prompt goes away
    Wrong,    // "密码错误", and the prompt stays for another try
    Refused,  // the album cannot be opened at all (damaged key record): the prompt goes away
};

// The title bar PicBT: dragging it moves the window it belongs to by the mouse's movement.
class PasswordTitleBar : public QWidget {
    Q_OBJECT
public:
    explicit PasswordTitleBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool dragging_ = false;
    QPoint dragFrom_;
};

class FrmPsd : public QDialog {
    Q_OBJECT
public:
    // 3990 × 1875 twips.
    static constexpr QSize kSize{266, 125};
    // exec() gives QDialog::Accepted when the password opened the album, QDialog::Rejected when
    // the prompt was closed, Refused when the checker refused the album.
    static constexpr int Refused = 2;

    // Runs off the window's thread (deriving the key takes a moment): it touches values only.
    using Checker = std::function<PasswordCheck(const album::SecureBytes& password)>;
    // Runs when the prompt is closed by PicClose, by the window frame or by the keyboard (all the
    // same). False keeps the prompt open.
    using CloseHandler = std::function<bool()>;

    FrmPsd(const QString& displayName, Checker check, Prompts& prompts, const shell::Folders& folders,
           platform::Desktop& desktop, QWidget* parent = nullptr);
    ~FrmPsd() override;

    void setCloseHandler(CloseHandler handler) { closeHandler_ = std::move(handler); }

    // OK (Command1, or Enter in Text1): the password is checked while the prompt stays; a second
    // press meanwhile does nothing.
    void confirm();
    bool checking() const;
    // Waits for the check under way and answers it (tests).
    void waitForCheck();
    // Closing by PicClose; the frame and Escape end here too.
    void reject() override;

    PasswordTitleBar* PicBT = nullptr;
    QLabel* Label3 = nullptr;
    ClickableLabel* PicClose = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblXC = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    ClickableLabel* Label2 = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void openHelp();
    void answer(PasswordCheck result);

    Checker check_;
    std::unique_ptr<tasks::BackgroundTask> checks_;
    CloseHandler closeHandler_;
    Prompts& prompts_;
    const shell::Folders& folders_;
    platform::Desktop& desktop_; // opens the help page behind Label2
    QPixmap filler_;
    QPixmap background_; // the filler stretched over the window, remade on every resize
};

} // namespace lyalbum::ui
