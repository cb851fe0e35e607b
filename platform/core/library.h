// Shared libraries loaded by name from the program folder, over dlopen.
//
// Names are plain base names: "x.dll" resolves to "<program folder>/x.so", any other name is taken
// as the file name in the program folder. A name with a folder in it is refused. Entry names in
// the decorated form of the standard calling convention ("_QRXDLLInit@4", also without the
// underscore: "FreeRowSet@4") resolve to the plain exported name. The process's current
// directory is never changed.
#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace ov {

// The folder of the running executable, without a trailing slash.
const std::string& ProgramFolder();
// The running executable's full path; empty when it cannot be told.
const std::string& ProgramPath();

// The folder of the module (program or shared library) that holds address, without a trailing
// slash; the program folder when it cannot be told.
std::string ModuleFolderOf(const void* address);

// True for a name without folder separators, "." or "..", control characters or a NUL.
bool IsPlainFileName(std::string_view name);

// The path a plain library name resolves to, or empty with error set.
std::string ResolveLibraryPath(std::string_view name, std::string& error);

// The exported symbol name an entry name stands for ("_Name@N" and "Name@N" -> "Name").
std::string PlainEntryName(std::string_view entry);

class Library {
public:
    // Loads the library; null with error set when the name is refused or loading fails.
    static std::unique_ptr<Library> Load(std::string_view name, std::string& error);
    // Loads a library installed with the system ("libodbc.so.2") from the system's library path;
    // the name must be a plain file name.
    static std::unique_ptr<Library> LoadSystem(std::string_view name, std::string& error);
    // Loads a plain-named library (resolved as Load does) from an absolute folder instead of the
    // program folder; null with error set when either is refused or loading fails.
    static std::unique_ptr<Library> LoadFrom(std::string_view folder, std::string_view name, std::string& error);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The address of an entry, or null.
    void* Entry(std::string_view name) const;
    template <typename Fn>
    Fn EntryAs(std::string_view name) const {
        return reinterpret_cast<Fn>(Entry(name));
    }

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }

private:
    Library(void* handle, std::string name, std::string path);
    static std::unique_ptr<Library> Open(const std::string& path, std::string_view name, std::string& error);
    void* m_handle;
    std::string m_name;
    std::string m_path;
};

}  // namespace ov
