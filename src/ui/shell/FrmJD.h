#pragma once
// The progress window of long work (making and opening albums, batch resizing): a small
// borderless window with a caption line, a bar and a second line, and for work that can stop a
// 取消 button (also Escape). The work runs off the window's thread and its progress reaches step by
// a signal.

#include <QImage>
#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace lyalbum::ui {

class FrmJD : public QWidget {
    Q_OBJECT
public:
    // 4725 × 1080 twips.
    static constexpr QSize kSize{315, 72};

    // parent only keeps the window above the main window and out of the task bar.
    explicit FrmJD(QWidget* parent = nullptr);
    ~FrmJD() override;

    // A 取消 button under the job name; Escape in this window or in keysFrom (the main window, where
    // the focus usually is) presses it. Pressed once: the caption says the work is stopping.
    void offerCancel(QWidget* keysFrom);
    bool cancelOffered() const;
    void pressCancel();

    // Out of the way of a question about the work, and back with what it showed unless the work
    // ended meanwhile.
    void stepAside();
    void comeBack();

    // The caption line (lblJDBT): what is being done, with a count or a percentage.
    void setCaption(const QString& text);
    QString caption() const;
    // The second line (lblXC): the album or job name, centred under the bar.
    void setJobName(const QString& text);
    QString jobName() const;

    // The bar: the fraction done, kept within 0 to 1; the bar is that part of the frame.
    void setFraction(double fraction);
    double fraction() const { return fraction_; }
    int barWidth() const;
    int barFullWidth() const;

    // Centred on the screen (the parent's, else the primary), shown without blocking.
    void showCentred();
    // Sets the caption and the bar; they are painted with the window's next turn.
    void step(const QString& caption, double fraction);

Q_SIGNALS:
    void cancelRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();

    QLabel* lblJDBT = nullptr;
    QFrame* PicJDK = nullptr;
    QWidget* PicJD = nullptr;
    QLabel* lblXC = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPointer<QWidget> keysFrom_;
    bool cancelling_ = false;
    bool steppingAside_ = false;
    bool aside_ = false;  // hidden for a question
    bool closed_ = false; // its work closed it
    double fraction_ = 0;
    QImage toolbar_; // the background's source, loaded once
};

} // namespace lyalbum::ui
