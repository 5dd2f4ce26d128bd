#pragma once
// The popup menu m_Main (the tray icon's menu) and its submenu "设置", which the toolbar's settings
// zone also opens. The entries are named as the window's commands know them; what they do is wired
// by FrmMain.

#include <QMenu>

namespace lyalbum::ui {

class MainMenu {
public:
    explicit MainMenu(QWidget* parent);
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    QMenu* m_Main = nullptr;
    QAction* mExit = nullptr;
    QAction* mSelPic = nullptr;
    QAction* mOpenXc = nullptr;
    QAction* mReleaseFiles = nullptr;
    QAction* mExportVideo = nullptr; // greyed while the working set is empty
    QMenu* mMenu = nullptr;
    QAction* mDisLrc = nullptr;
    // "下载歌词", in the tray's menu and the settings menu: greyed while it has no song it may send
    QAction* mDownloadLrc = nullptr;
    QAction* mDisMain = nullptr;

    // Submenu "设置".
    QAction* mChgSize = nullptr;
    QAction* mChgName = nullptr;
    QAction* mSavemp3list = nullptr;
    QAction* mLrcSet = nullptr;
    QAction* mAutoDownloadLrc = nullptr; // checkable: "歌词窗口"/"自动下载"
    QAction* mSetFileRealiaty = nullptr;
};

} // namespace lyalbum::ui
