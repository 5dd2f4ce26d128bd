#pragma once
// Clearing the working set (CSH) is a fixed sequence of steps. The early steps reset state the
// later ones rely on, so one of them failing ends the clearing; from the step that deletes the
// run's temporary files on, a failing step is passed over and the next one runs, so that one
// file that will not go never keeps the rest from being cleared.

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace lyalbum::ui {

struct ClearStep {
    QString name;
    std::function<bool()> run; // false when the step failed
};

struct ClearReport {
    std::vector<int> ran;         // 1-based numbers of the steps that ran, in order
    std::vector<int> failed;      // those of them that failed
    std::optional<int> stoppedAt; // the early step whose failure ended the clearing
    bool complete() const { return !stoppedAt; }
};

// The first step whose failure does not end the clearing.
inline constexpr int kFirstPassableClearStep = 7;

ClearReport runClearSteps(std::span<const ClearStep> steps, int firstPassable = kFirstPassableClearStep);

} // namespace lyalbum::ui
