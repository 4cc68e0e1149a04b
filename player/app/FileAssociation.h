// The recording file type registered with the desktop: a .desktop entry that
// opens "*.asf" recordings with the player, and a shared-mime-info package
// naming the type "RecordFile", both in the user's data folder. Written at
// every start; a file whose content is already right is left untouched, and
// the desktop's caches are refreshed only when something changed. Failures are
// ignored: the player runs without the association.
#pragma once

#include <QString>
#include <QStringList>

namespace orx::player {

struct AssociationFiles {
    QString desktopFile;  // <data>/applications/orx-player.desktop
    QString mimePackage;  // <data>/mime/packages/orx-recordfile.xml
    QString icon;         // <data>/icons/hicolor/128x128/apps/orx-player.png
};

class CAssociateFile {
public:
    // `dataHome`: the user's data folder ($XDG_DATA_HOME or ~/.local/share).
    CAssociateFile(QString dataHome, QString executable);

    // Extensions without the dot (each at most 259 characters), the type name.
    // Does nothing for an empty list or a missing type name. Returns whether
    // any file changed.
    bool RegShellFileType(const QStringList &extensions, const QString &typeName);

    AssociationFiles Files() const;
    QString DesktopEntry(const QStringList &extensions, const QString &typeName) const;
    QString MimePackage(const QStringList &extensions, const QString &typeName) const;

private:
    QString m_dataHome, m_executable;
};

// The association the player makes at start: "asf" as "RecordFile".
void RegisterPlayerFileType(const QString &executable);

} // namespace orx::player
