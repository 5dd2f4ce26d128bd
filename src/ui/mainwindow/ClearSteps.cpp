/*
 * Runs the steps in order, numbering them from 1; a step without a function counts as failed, and
 * a failure numbered below firstPassable records stoppedAt and ends the run.
 */
#include "ClearSteps.h"

namespace lyalbum::ui {

ClearReport runClearSteps(std::span<const ClearStep> steps, int firstPassable) {
    ClearReport report;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        report.ran.push_back(number);
        const bool ok = steps[i].run && steps[i].run();
        if (ok)
            continue;
        report.failed.push_back(number);
        if (number < firstPassable) {
            report.stoppedAt = number;
            break;
        }
    }
    return report;
}

} // namespace lyalbum::ui
