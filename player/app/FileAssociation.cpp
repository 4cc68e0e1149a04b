/*
 * Registers the player as the handler of its recording type under the freedesktop data directory:
 * a desktop entry, a shared-mime-info package and a 128-pixel icon. RegShellFileType filters the
 * extensions and writes each file only when its content differs. It refreshes the desktop and MIME
 * caches only for files that changed, and only when the tools are found, so a repeat start writes
 * nothing and runs no tools.
 */
#include "FileAssociation.h"

#include "AppIcon.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace orx::player {
namespace {

constexpr int kMaxExtensionLength = 259;

QString MimeTypeName(const QString &typeName)
{
    return QStringLiteral("application/x-orx-") + typeName.toLower();
}

// Writes `content` unless the file already holds it; true when written.
bool WriteIfChanged(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    // A file that cannot be read counts as changed and is rewritten.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content) return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(content);
    return file.commit();
}

// A desktop-entry argument: quoted, with the characters the format reserves
// escaped.
QString QuotedExec(const QString &path)
{
    QString escaped = path;
    // Backslashes are escaped first, so the backslashes added for the other characters are not
    // doubled again; for example a"b becomes "a\"b".
    escaped.replace('\\', "\\\\").replace('"', "\\\"").replace('`', "\\`").replace('$', "\\$");
    return '"' + escaped + '"';
}

void RunIfPresent(const QString &program, const QStringList &arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    // A tool that is not found is skipped; a found one is started detached and not waited for.
    if (!found.isEmpty()) QProcess::startDetached(found, arguments);
}

} // namespace

CAssociateFile::CAssociateFile(QString dataHome, QString executable)
    : m_dataHome(std::move(dataHome)), m_executable(std::move(executable))
{
}

AssociationFiles CAssociateFile::Files() const
{
    return {m_dataHome + "/applications/orx-player.desktop", m_dataHome + "/mime/packages/orx-recordfile.xml",
            m_dataHome + "/icons/hicolor/128x128/apps/orx-player.png"};
}

QString CAssociateFile::DesktopEntry(const QStringList &extensions, const QString &typeName) const
{
    // The MimeType line does not depend on the extensions, so this method ignores them.
    Q_UNUSED(extensions);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=ORX Player\n"
                          "Name[zh_CN]=ORX 播放器\n"
                          "Comment=Play back vehicle recorder recordings\n"
                          "Comment[zh_CN]=回放车载录像机的录像\n"
                          "Exec=%1 %f\n"
                          "Icon=orx-player\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Video;Player;\n"
                          "MimeType=%2;video/x-ms-asf;\n")
        .arg(QuotedExec(m_executable), MimeTypeName(typeName));
}

QString CAssociateFile::MimePackage(const QStringList &extensions, const QString &typeName) const
{
    QString globs;
    // Each extension becomes one glob; it is also HTML-escaped, although RegShellFileType only
    // passes letters and digits.
    for (const QString &extension : extensions)
        globs += QStringLiteral("    <glob pattern=\"*.%1\"/>\n").arg(extension.toHtmlEscaped());
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <sub-class-of type=\"video/x-ms-asf\"/>\n"
                          "%3"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(MimeTypeName(typeName), typeName.toHtmlEscaped(), globs);
}

bool CAssociateFile::RegShellFileType(const QStringList &extensions, const QString &typeName)
{
    // An empty data home, meaning no writable location, fails before any path is built.
    if (extensions.isEmpty() || typeName.isEmpty() || m_dataHome.isEmpty()) return false;
    QStringList accepted;
    for (const QString &extension : extensions) {
        // Only plain extensions: nothing that could reach into the XML or a path.
        const bool plain = !extension.isEmpty() && extension.size() <= kMaxExtensionLength &&
                           std::all_of(extension.begin(), extension.end(), [](QChar c) { return c.isLetterOrNumber(); });
        if (plain) accepted << extension;
    }
    if (accepted.isEmpty()) return false;
    const AssociationFiles files = Files();
    const bool desktopChanged = WriteIfChanged(files.desktopFile, DesktopEntry(accepted, typeName).toUtf8());
    const bool mimeChanged = WriteIfChanged(files.mimePackage, MimePackage(accepted, typeName).toUtf8());
    QByteArray icon;
    QBuffer buffer(&icon);
    buffer.open(QIODevice::WriteOnly);
    AppIconImage(128).save(&buffer, "PNG");
    // A change to the icon neither triggers a cache refresh nor counts toward the result.
    WriteIfChanged(files.icon, icon);
    if (desktopChanged) RunIfPresent("update-desktop-database", {m_dataHome + "/applications"});
    if (mimeChanged) RunIfPresent("update-mime-database", {m_dataHome + "/mime"});
    // True only when the desktop entry or the MIME package was rewritten.
    return desktopChanged || mimeChanged;
}

void RegisterPlayerFileType(const QString &executable)
{
    CAssociateFile association(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), executable);
    association.RegShellFileType({QStringLiteral("asf")}, QStringLiteral("RecordFile"));
}

} // namespace orx::player
