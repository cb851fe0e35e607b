// Data handed over by drag and drop: a source offering formats rendered only on request, the
// object a drop target reads, the drop targets of windows, and the drag itself (through an
// installable runner, as modal loops are).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/geometry.h"

namespace ovui {

class Window;

inline constexpr uint32_t DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1;

// The MIME type that carries a format: CF_HDROP "text/uri-list", CF_TEXT
// "text/plain;charset=utf-8", a registered one Clipboard::mimeType's; empty for others.
std::string formatMimeType(uint16_t format);
// The format a MIME type carries (registered formats only if registered here already); 0 for none.
uint16_t mimeTypeFormat(const std::string& mimeType);

// A file drop's bytes: the paths as file URIs (text/uri-list), and back. Only absolute paths are
// written; reading keeps file URIs on this host with absolute paths, at most kMaxDropPaths.
std::string pathsToUriList(const std::vector<std::string>& paths);
std::vector<std::string> uriListToPaths(const std::string& uriList);
inline constexpr size_t kMaxDropPaths = 4096;

// The formats a drag offers, each for an item index, rendered only when a consumer asks for it
// (once per request, never kept).
class DataSource {
public:
    using Render = std::function<std::string()>;
    void offer(uint16_t format, int item, Render render);
    void offerText(const std::string& text);  // CF_TEXT, rendered as the text
    void offerPaths(const std::vector<std::string>& paths);  // CF_HDROP
    // The formats offered, in the order first offered, each once.
    std::vector<uint16_t> formats() const;
    bool offers(uint16_t format, int item = 0) const;
    std::optional<std::string> render(uint16_t format, int item = 0) const;

private:
    std::vector<uint16_t> m_order;
    std::map<std::pair<uint16_t, int>, Render> m_renders;
};

// What a drop target reads. Data from other programs is outside input: each format's bytes are
// read under kMaxDropData, and file paths are only handed on, never opened here.
class DataObject {
public:
    virtual ~DataObject() = default;
    virtual std::vector<uint16_t> formats() const = 0;
    virtual std::optional<std::string> data(uint16_t format, int item = 0) const = 0;
    bool has(uint16_t format) const;
    // The paths of a file drop; empty when it is none.
    std::vector<std::string> filePaths() const;

    // Over a source of ours (the source outlives the object).
    static std::unique_ptr<DataObject> fromSource(const DataSource& source);
    // A file drop of the paths.
    static std::unique_ptr<DataObject> fromPaths(const std::vector<std::string>& paths);
};
inline constexpr size_t kMaxDropData = size_t(16) << 20;

// A window's drop target; points are the window's client coordinates, keyState the MK_ flags.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual uint32_t onDragEnter(DataObject& data, uint32_t keyState, Point point) = 0;
    virtual uint32_t onDragOver(uint32_t keyState, Point point) = 0;
    virtual void onDragLeave() = 0;
    virtual uint32_t onDrop(DataObject& data, uint32_t keyState, Point point) = 0;
};

// The target stays the caller's; revoke it before it goes. A window's destruction revokes it.
bool registerDropTarget(Window& window, DropTarget* target);
void revokeDropTarget(Window& window);
DropTarget* dropTargetOf(const Window& window);

// Runs a drag of source to its end; the effect the drop took (DROPEFFECT_NONE when none).
class DragRunner {
public:
    virtual ~DragRunner() = default;
    virtual uint32_t run(const DataSource& source, uint32_t allowedEffects) = 0;
    static void install(DragRunner* runner);  // nullptr: production's
};
uint32_t doDragDrop(const DataSource& source, uint32_t allowedEffects);

}  // namespace ovui
