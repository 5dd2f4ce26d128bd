#pragma once
// Scripted prompts that also note whether the window was busy while a file or folder dialog was
// open (a long command must hold the window busy from its first dialog on).

#include "FakePrompts.h"

#include <functional>
#include <vector>

namespace lyalbum::test {

class WatchingPrompts : public FakePrompts {
public:
    std::function<bool()> busy;
    std::vector<bool> busyAtDialogs;

    QStringList openFiles(const ui::FileDialogRequest& request) override {
        busyAtDialogs.push_back(busy && busy());
        return FakePrompts::openFiles(request);
    }
    QString chooseFolder(const QString& title, const QString& startFolder) override {
        busyAtDialogs.push_back(busy && busy());
        return FakePrompts::chooseFolder(title, startFolder);
    }
};

} // namespace lyalbum::test
