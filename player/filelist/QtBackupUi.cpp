#include "QtBackupUi.h"

#include <QFileDialog>
#include <QMessageBox>

namespace orx::player {

bool QtFolderChooser::ChooseFolder(const std::string &title, const std::string &start, std::string *folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(m_parent, QString::fromStdString(title),
                                                             QString::fromStdString(start), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return false;
    *folder = chosen.toStdString();
    return true;
}

void QtMessageSink::ShowMessage(const std::string &text)
{
    QMessageBox::information(m_parent, m_caption, QString::fromStdString(text));
}

} // namespace orx::player
