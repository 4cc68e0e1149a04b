// Fuzzes the configuration reader: the input's first line is a node path, the
// rest a document read as configuration file and as language pack.
#include "orx/common/LanguageX.h"
#include "orx/common/Settings.h"
#include "orx/common/TextIds.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// A minimal window for TranslateDialog: only the window with id 102 reports a child, with id 1044,
// so one nested control is visited.
class Window : public orx::TranslatableWindow {
public:
    explicit Window(int id) : m_id(id) {}
    int ControlId() const override { return m_id; }
    void SetWindowText(const std::string &text) override { m_text = text; }
    void ForEachChild(const std::function<void(orx::TranslatableWindow &)> &visit) override
    {
        if (m_id == 102) {
            Window child(1044);
            visit(child);
        }
    }

private:
    int m_id;
    std::string m_text;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string input(reinterpret_cast<const char *>(data), size);
    // The first newline splits the input; without one, the path is empty and the whole input is
    // the document.
    size_t newline = input.find('\n');
    std::string path = newline == std::string::npos ? std::string() : input.substr(0, newline);
    std::string document = newline == std::string::npos ? input : input.substr(newline + 1);

    orx::XmlExtern config;
    config.OpenFromBuffer(document.data(), document.size());
    // sizeof passes the array's true capacity, so the copy is bounded by it.
    char buffer[orx::kSettingTextCapacity];
    config.GetString(path, buffer, sizeof buffer);
    (void)config.GetInt(path, 1);
    (void)config.SelectNodes(path).size();
    (void)orx::ReadPlayerSettings(config);
    (void)orx::ReadClientSettings(config);

    // The language pack reads from a file, so write one.
    char name[] = "/tmp/orx-fuzz-pack-XXXXXX";
    // mkstemp fills in the XXXXXX and opens a new file; if that fails the input is dropped and the
    // fuzzer continues.
    int fd = mkstemp(name);
    if (fd < 0) return 0;
    // A short write skips the pack part, yet the file is still removed below.
    bool written = write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size());
    close(fd);
    if (written) {
        orx::CLanguageX language;
        language.LoadLanguage(name);
        std::string text;
        // Every known text id is looked up, then an attribute of id 0 and one dialog translation
        // exercise the remaining paths.
        for (int id : orx::text::kAllTextIds) language.LoadText(id, text);
        language.TextAttribute(0, "id", text);
        Window dialog(102);
        language.TranslateDialog(dialog, 102);
    }
    unlink(name);
    return 0;
}
