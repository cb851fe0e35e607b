// iconbmp: converts icon theme pictures (PNG) into the bitmaps of a repository's bitmap category,
// with the category's repository source beside them.
//   iconbmp [--ink RRGGBB] --category NAME --out FOLDER NAME=PICTURE.png ...
// writes FOLDER/NAME.bmp for each picture and FOLDER/icons.rdef, the category "NAME" with one
// bitmap per picture under its name, each picture's file a binary object "NAME.bmp". --ink gives
// every drawn pixel that colour (a theme's symbolic pictures are drawn in one colour).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/file.h"
#include "tools/iconbmp/icon_bmp.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: iconbmp [--ink RRGGBB] --category NAME --out FOLDER NAME=PICTURE.png ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    iconbmp::BitmapOptions options;
    std::string category, out;
    std::vector<std::pair<std::string, std::string>> pictures;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--ink" || arg == "--category" || arg == "--out") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--category") category = value;
            else if (arg == "--out") out = value;
            else if (auto ink = iconbmp::ParseRgb(value)) options.ink = ink;
            else return std::fprintf(stderr, "iconbmp: %s is no colour\n", value.c_str()), 2;
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq == std::string::npos || !iconbmp::IsIconName(arg.substr(0, eq))) return Usage();
        pictures.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    if (category.empty() || out.empty() || pictures.empty() || category.find('"') != std::string::npos) return Usage();
    std::string error;
    if (!ov::MakeFolders(out, error)) return std::fprintf(stderr, "iconbmp: %s\n", error.c_str()), 1;
    std::vector<std::string> names;
    for (const auto& [name, path] : pictures) {
        const auto bytes = ov::ReadFileBytes(path, error);
        if (!bytes) return std::fprintf(stderr, "iconbmp: %s\n", error.c_str()), 1;
        const auto image = iconbmp::ReadPng(*bytes, error);
        if (!image) return std::fprintf(stderr, "iconbmp: %s: %s\n", path.c_str(), error.c_str()), 1;
        const std::string bitmap = iconbmp::WriteBitmap(*image, options);
        if (bitmap.empty()) return std::fprintf(stderr, "iconbmp: %s has more than 256 colours\n", path.c_str()), 1;
        if (!ov::WriteFileBytes(ov::JoinPath(out, name + ".bmp"), bitmap, error))
            return std::fprintf(stderr, "iconbmp: %s\n", error.c_str()), 1;
        names.push_back(name);
    }
    if (!ov::WriteFileBytes(ov::JoinPath(out, "icons.rdef"), iconbmp::CategorySource(category, names), error))
        return std::fprintf(stderr, "iconbmp: %s\n", error.c_str()), 1;
    return 0;
}
