#pragma once
// The dialog FrmBeforeHB that asks for the longest side before a batch resize: one box for the
// number of pixels, a start and a cancel button, on the toolbar's filler picture.

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lyalbum::ui {

class Prompts;

class FrmBeforeHB : public QDialog {
    Q_OBJECT
public:
    // 4680 × 2175 twips.
    static constexpr QSize kSize{312, 145};

    // The icon comes from mainWindow, and the dialog is centred on mainWindow's screen.
    explicit FrmBeforeHB(Prompts& prompts, QWidget* mainWindow = nullptr);

    // The maximum a cleaned text stands for: digits only, above 0 (a number past the largest
    // int means "no limit" and is kept at that). Nothing for an empty, zero or other text.
    static std::optional<int> parseMaximum(const QString& text);

    // Centred on the screen and modal, without blocking the caller; the start button's work
    // arrives through startRequested.
    void showModally();

    QLabel* Label5 = nullptr;
    QLineEdit* TxtSX_max = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

Q_SIGNALS:
    // The start button (or Enter in the box) with a maximum above 0: the number, and the box's
    // text with its spaces removed. The dialog is hidden by then. A maximum that is no number
    // above 0 is refused with a message and the dialog stays.
    void startRequested(int maxSide, const QString& typedMaximum);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void start();
    // Each time the dialog becomes active: its caption and icon, the box focused, the caret after
    // the last character.
    void activate();

    Prompts& prompts_;
};

} // namespace lyalbum::ui
