/*
 * Builds the tray menu m_Main entry by entry, with the settings submenu mMenu among its entries,
 * then fills the submenu. The entries appear in the order of the calls, and each pointer refers to
 * an action created by its menu.
 */
#include "MainMenu.h"

namespace lyalbum::ui {

// m_Main takes parent as its Qt parent, which deletes it with itself.
MainMenu::MainMenu(QWidget* parent) : m_Main(new QMenu(parent)) {
    mExit = m_Main->addAction(QStringLiteral("退出"));
    m_Main->addSeparator();
    mSelPic = m_Main->addAction(QStringLiteral("选照片(音乐等)放入相册..."));
    mOpenXc = m_Main->addAction(QStringLiteral("打开电子相册..."));
    mReleaseFiles = m_Main->addAction(QStringLiteral("从相册中抽出所有照片(音乐)..."));
    mExportVideo = m_Main->addAction(QStringLiteral("导出视频..."));
    m_Main->addSeparator();
    mMenu = m_Main->addMenu(QStringLiteral("设置"));
    m_Main->addSeparator();
    mDisLrc = m_Main->addAction(QStringLiteral("显示/隐藏浮动歌词"));
    // The same action is also added to the settings submenu further down, so greying or triggering
    // it acts in both menus.
    mDownloadLrc = m_Main->addAction(QStringLiteral("下载歌词"));
    mDisMain = m_Main->addAction(QStringLiteral("显示主窗口"));

    mChgSize = mMenu->addAction(QStringLiteral("批量调整照片尺寸..."));
    mChgName = mMenu->addAction(QStringLiteral("修改照片名称、文字说明和相册密码..."));
    mMenu->addSeparator();
    mSavemp3list = mMenu->addAction(QStringLiteral("保存音乐播放清单..."));
    mLrcSet = mMenu->addAction(QStringLiteral("设置桌面歌词..."));
    // Beside the other lyrics commands too: without a notification area the settings menu is the
    // way to it.
    mMenu->addAction(mDownloadLrc);
    mAutoDownloadLrc = mMenu->addAction(QStringLiteral("自动下载缺少的歌词"));
    // The action keeps its own checked state; nothing here sets it.
    mAutoDownloadLrc->setCheckable(true);
    mMenu->addSeparator();
    mSetFileRealiaty = mMenu->addAction(QStringLiteral("设定alb文件关联!"));
}

} // namespace lyalbum::ui
