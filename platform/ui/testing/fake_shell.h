// Records file-type registrations instead of writing them: no test reaches the user's folders.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/shell_integration.h"

namespace ovui::test {

class FakeShellIntegration : public ShellIntegration {
public:
    bool registerFileType(const FileType& type, std::string&) override {
        registered.push_back(type);
        return true;
    }
    std::vector<FileType> registered;
};

}  // namespace ovui::test
