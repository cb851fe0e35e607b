// The common file chooser: the platform's dialog to open an existing file or to name a file to
// save, with filters ("Label|pattern;pattern|...||" as the definitions write them), a default
// extension added to a typed name without one, and for saving an overwrite prompt. It runs through
// the modal runner under kModalKey, so a test answers it with its fake runner, reaching the
// chooser through running().
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace ovui {

class Window;

class FileChooser {
public:
    static constexpr const char* kModalKey = "ChooseFile";
    enum class Mode { Open, Save };

    // extension without its dot ("csv"); filters in their "Label|patterns|...||" form.
    FileChooser(Mode mode, const std::string& start, const std::string& extension, const std::string& filters);

    // True when the user chose a file: path() then holds its full path.
    bool run(Window* owner);

    Mode mode() const { return m_mode; }
    const std::string& path() const { return m_path; }
    const std::string& start() const { return m_start; }
    const std::string& extension() const { return m_extension; }
    // The filters as label and patterns.
    const std::vector<std::pair<std::string, std::string>>& filters() const { return m_filters; }
    // What the dialog's user chose, for a test's modal runner: the default extension is added
    // when the name has none.
    void choose(const std::string& path);

    // The chooser whose modal run is being answered; null outside one.
    static FileChooser* running();

private:
    Mode m_mode;
    std::string m_start, m_extension, m_path;
    std::vector<std::pair<std::string, std::string>> m_filters;
};

}  // namespace ovui
