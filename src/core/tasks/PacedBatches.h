#pragma once
// Rows a worker hands to the window's thread a batch at a time, each batch a short turn of the
// window. The window takes every waiting posted event before its timers get a turn, so a worker
// that ran ahead would stall it: the worker waits for each batch to be in, and makes the next one
// as large as the window takes in about kTurnMs.

#include "BackgroundTask.h"

#include <QElapsedTimer>
#include <QList>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace lyalbum::tasks {

template <typename Row> class PacedBatches {
public:
    static constexpr qint64 kTurnMs = 10;
    static constexpr int kMostRows = 64;

    // apply runs on the owner's thread, once per row, in order.
    PacedBatches(TaskControl& control, std::function<void(const Row&)> apply)
        : control_(control), apply_(std::move(apply)) {
        sinceBatch_.start();
    }
    PacedBatches(const PacedBatches&) = delete;
    PacedBatches& operator=(const PacedBatches&) = delete;

    void add(Row row) {
        batch_.append(std::move(row));
        if (batch_.size() >= pace_->rowsPerTurn || sinceBatch_.elapsed() >= kTurnMs)
            send();
    }

    // Hands over what is gathered (call it once more at the end).
    void send() {
        if (batch_.isEmpty())
            return;
        while (pace_->taking && !control_.stopRequested())
            QThread::msleep(1);
        pace_->taking = true;
        control_.post([pace = pace_, apply = apply_, rows = std::move(batch_)] {
            QElapsedTimer turn;
            turn.start();
            for (const Row& row : rows)
                apply(row);
            const qint64 perRow = std::max<qint64>(turn.nsecsElapsed() / rows.size(), 1);
            pace->rowsPerTurn = int(std::clamp<qint64>(kTurnMs * 1'000'000 / perRow, 1, kMostRows));
            pace->taking = false;
        });
        batch_ = {};
        sinceBatch_.restart();
    }

private:
    struct Pace {
        std::atomic<bool> taking{false};
        std::atomic<int> rowsPerTurn{kMostRows};
    };

    TaskControl& control_;
    std::function<void(const Row&)> apply_;
    std::shared_ptr<Pace> pace_ = std::make_shared<Pace>();
    QList<Row> batch_;
    QElapsedTimer sinceBatch_;
};

} // namespace lyalbum::tasks
