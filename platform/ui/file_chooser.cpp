/*
 * Runs the open or save dialog as a modal request and keeps the chosen path. run wraps the Qt
 * dialog in the request's closure and publishes this chooser through running() until runModal
 * returns. The choice comes in through choose, from the closure or from a test's runner, and
 * counts when the answer is IDOK.
 */
#include "platform/ui/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/core/file.h"
#include "platform/core/text.h"
#include "platform/ui/message_box.h"
#include "platform/ui/system.h"
#include "platform/ui/ui_internal.h"

namespace ovui {
namespace {
FileChooser* g_running = nullptr;
}

FileChooser::FileChooser(Mode mode, const std::string& start, const std::string& extension,
                         const std::string& filters)
    : m_mode(mode), m_start(start), m_extension(extension) {
    const std::vector<std::string> parts = ov::Split(filters, '|');
    // Labels and patterns alternate. An empty label ends the list, and a last label without
    // patterns is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].empty()) break;
        m_filters.emplace_back(parts[i], parts[i + 1]);
    }
}

FileChooser* FileChooser::running() { return g_running; }

void FileChooser::choose(const std::string& path) {
    m_path = path;
    const std::string base = ov::BaseName(path);
    // With extension csv, "report" becomes "report.csv", while "report.old" stays. The test looks
    // at the base name, so a dot in a folder name does not count.
    if (!m_extension.empty() && !base.empty() && base.find('.') == std::string::npos) m_path += "." + m_extension;
}

bool FileChooser::run(Window* owner) {
    m_path.clear();
    WindowId topId = 0;
    ModalRequest request = chooserRequest(kModalKey, owner, topId);
    request.run = [this, topId]() -> intptr_t {
        // The owner is looked up by id when the closure runs; if it has gone by then, the dialog
        // opens without a parent.
        Window* t = Window::fromId(topId);
        QFileDialog dialog(t ? t->impl().widget : nullptr);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(m_mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(m_mode == Mode::Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (m_mode == Mode::Save) dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        dialog.setDefaultSuffix(QString::fromStdString(m_extension));
        QStringList filters;
        for (const auto& [label, patterns] : m_filters) {
            const QString list = QString::fromStdString(ov::ReplaceAll(patterns, ";", " "));
            // Qt reads the patterns from the parentheses, separated by spaces. "Text (*.txt)" with
            // "*.txt;*.csv" becomes "Text (*.txt *.csv)", the label's own parentheses being cut
            // off first.
            filters << QString::fromStdString(label).section('(', 0, 0).trimmed() + " (" + list + ")";
        }
        if (!filters.isEmpty()) dialog.setNameFilters(filters);
        if (!m_start.empty()) {
            if (ov::IsDirectory(m_start)) dialog.setDirectory(QString::fromStdString(m_start));
            else dialog.selectFile(QString::fromStdString(m_start));
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
        choose(dialog.selectedFiles().front().toStdString());
        return IDOK;
    };
    // Runs may nest, so the outer chooser is remembered and put back afterwards.
    FileChooser* outer = g_running;
    g_running = this;
    const intptr_t answer = runModal(std::move(request));
    g_running = outer;
    if (answer == IDOK && !m_path.empty()) return true;
    // choose may have stored a path although the run was not answered with IDOK; it must not
    // remain in path().
    m_path.clear();
    return false;
}

}  // namespace ovui
