// The client's help: once start-up has found a help file, a help request opens that file with the
// desktop's opener (the topics of the request are the viewer's affair).
#pragma once
#include <string>

#include "platform/core/process.h"
#include "platform/ui/system.h"

class COVClientHelp : public ovui::Help {
public:
    void SetHelpFile(const std::string& path) { m_strFile = path; }
    const std::string& GetHelpFile() const { return m_strFile; }
    void showContext(uint32_t context) override;

    // How the file reaches the desktop; tests put their own here.
    using Opener = ov::OpenResult (*)(const std::string& target);
    static inline Opener s_pfnOpen = &ov::OpenWithDesktop;

private:
    std::string m_strFile;
};
