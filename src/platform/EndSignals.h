#pragma once
// The system asking the program to end: SIGTERM (logout, `systemctl poweroff`, `kill`), SIGINT
// and SIGHUP; on Windows the console's Ctrl+C, close, logoff and shutdown events. They arrive as
// endRequested on the thread that made the object, from the event loop, so that the program ends
// through its own exit path. A signal handler may do almost nothing safely: it only writes a byte
// into a pipe that the event loop watches.
//
// One object per process; its handlers are in place while it lives.

#include <QObject>

#include <memory>

namespace lyalbum::platform {

class EndSignals : public QObject {
    Q_OBJECT
public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // The handlers could be put in place.
    bool watching() const;

Q_SIGNALS:
    void endRequested();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace lyalbum::platform
