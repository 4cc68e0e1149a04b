// The window's side of backup: the folder chooser, the message box and the
// runner that keeps the window responsive while the copy runs.
#ifndef ORX_PLAYER_FILELIST_QTBACKUPUI_H
#define ORX_PLAYER_FILELIST_QTBACKUPUI_H

#include "FileBackup.h"

#include <QString>

class QWidget;

namespace orx::player {

// QFileDialog's folder chooser (folders only).
class QtFolderChooser final : public FolderChooser {
public:
    explicit QtFolderChooser(QWidget *parent) : m_parent(parent) {}
    bool ChooseFolder(const std::string &title, const std::string &start, std::string *folder) override;

private:
    QWidget *m_parent;
};

// A message box with one OK button.
class QtMessageSink final : public MessageSink {
public:
    QtMessageSink(QWidget *parent, const QString &caption) : m_parent(parent), m_caption(caption) {}
    void ShowMessage(const std::string &text) override;

private:
    QWidget *m_parent;
    QString m_caption;
};

// Runs the copy on a thread of its own and shows a busy indicator (window-
// modal, so the window takes no input) until it ends; the window keeps
// painting and handling its messages. The thread is joined before Run returns.
class QtWorkRunner final : public WorkRunner {
public:
    QtWorkRunner(QWidget *parent, const QString &caption) : m_parent(parent), m_caption(caption) {}
    bool Run(const std::string &text, const std::function<bool()> &work) override;

private:
    QWidget *m_parent;
    QString m_caption;
};

} // namespace orx::player

#endif
